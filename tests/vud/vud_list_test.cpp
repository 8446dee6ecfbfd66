// The update library's list on owned and borrowed data.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "vud_list.h"

namespace {

// Builds lists of ints through the library's list calls and checks what each call returns and how
// it leaves the links. The fixture gives each test two initialized lists and frees them
// afterwards; Values and ValuesBackwards turn a list into a vector, so one comparison covers
// content, order and one direction of links. Status 0 is success, 101 a missing argument and 150 a
// node the list does not hold. The callbacks do not share one convention: CompareInt answers 0 for
// equal, MatchFull 141 for a match, and KeyNotAbove nonzero for a pair already in order.
std::vector<int> Values(const VUD_LIST &List)
{
    std::vector<int> values;
    for (VUD_LIST_NODE *node = VudListGetHead(&List); node != nullptr; node = VudListGetNext(node)) {
        // The cast is unchecked, so both walkers fit only lists whose nodes all carry an int; the
        // sort test, with its Keyed items, walks its list itself.
        values.push_back(*static_cast<int *>(VudListGetItemData(node)));
    }
    return values;
}

// Walks back from the tail: the links must agree with the forward walk.
std::vector<int> ValuesBackwards(const VUD_LIST &List)
{
    std::vector<int> values;
    for (VUD_LIST_NODE *node = VudListGetTail(&List); node != nullptr; node = VudListGetPrevious(node)) {
        // Inserting at the front undoes the backward order: a walk that meets 4 and then 2 still
        // gives {2, 4}, the same vector the forward walk must give.
        values.insert(values.begin(), *static_cast<int *>(VudListGetItemData(node)));
    }
    return values;
}

uint32_t CompareInt(const void *Key, const void *Data)
{
    return *static_cast<const int *>(Key) == *static_cast<const int *>(Data) ? 0 : 1;
}

// TearDown frees whatever a test leaves in the two lists, including nodes moved from one to the
// other. A list a test declares itself is not covered and is freed in that test.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VudListInitialize(&list_);
        VudListInitialize(&other_);
    }
    void TearDown() override
    {
        (void)VudListFree(&list_);
        (void)VudListFree(&other_);
    }
    // Adds copies, because the loop variable is gone after each round and a borrowed pointer to it
    // would dangle. A failed ASSERT leaves only this helper; the calling test runs on.
    void AddOwned(VUD_LIST &List, std::initializer_list<int> Values)
    {
        for (int value : Values) {
            ASSERT_EQ(VudListAddItemData(&List, &value, sizeof(value)), 0u);
        }
    }
    VUD_LIST list_;
    VUD_LIST other_;
};

TEST_F(ListTest, MissingArgumentsAnswerWithoutTouchingAnything)
{
    int value = 1;
    EXPECT_EQ(VudListAddItem(nullptr, &value), 101u);
    EXPECT_EQ(VudListAddItemData(nullptr, &value, 4), 101u);
    EXPECT_EQ(VudListAddItemData(&list_, nullptr, 4), 101u);
    EXPECT_EQ(VudListAddItemData(&list_, &value, 0), 101u);
    // The refused adds above must not have left a node behind.
    EXPECT_EQ(VudListGetSize(&list_), 0u);
    // Removal answers 150 here, not 101: a null node counts as one the list does not hold.
    EXPECT_EQ(VudListRemoveItem(nullptr, nullptr), 150u);
    EXPECT_EQ(VudListGetSize(nullptr), 0u);
    EXPECT_EQ(VudListGetHead(nullptr), nullptr);
    // The list is empty, so index 0 is already past its end.
    EXPECT_EQ(VudListGetNthItem(&list_, 0), nullptr);
    EXPECT_EQ(VudListFindItem(&list_, nullptr, &value, nullptr), nullptr);
    EXPECT_EQ(VudListFree(nullptr), 101u);
    EXPECT_EQ(VudListMoveItem(&list_, &other_, nullptr), 101u);
    EXPECT_EQ(VudListAppendList(nullptr, &other_), 101u);
}

TEST_F(ListTest, OwnedDataIsACopyAndBorrowedDataIsThePointer)
{
    int shared = 7;
    int copied = 8;
    ASSERT_EQ(VudListAddItem(&list_, &shared), 0u);
    ASSERT_EQ(VudListAddItemData(&list_, &copied, sizeof(copied)), 0u);
    // Changing the source after the add tells a copy from a pointer: the owned node must still
    // read 8.
    copied = 99;
    VUD_LIST_NODE *head = VudListGetHead(&list_);
    VUD_LIST_NODE *tail = VudListGetTail(&list_);
    EXPECT_EQ(head->Data, &shared);
    EXPECT_EQ(head->OwnsData, 0);
    // A borrowed item is added without a size, so its node records 0.
    EXPECT_EQ(head->DataSize, 0u);
    EXPECT_NE(tail->Data, &copied);
    EXPECT_EQ(*static_cast<int *>(tail->Data), 8);
    EXPECT_EQ(tail->OwnsData, 1);
    EXPECT_EQ(tail->DataSize, sizeof(int));
}

TEST_F(ListTest, RemovingKeepsHeadTailAndCountRight)
{
    AddOwned(list_, {1});
    EXPECT_EQ(VudListRemoveItem(&list_, VudListGetHead(&list_)), 0u);
    EXPECT_EQ(VudListGetHead(&list_), nullptr);
    EXPECT_EQ(VudListGetTail(&list_), nullptr);
    EXPECT_EQ(VudListGetSize(&list_), 0u);

    AddOwned(list_, {1, 2});
    // Kept from before the removal, so the next checks compare node identity: the surviving node
    // itself becomes the head.
    VUD_LIST_NODE *tail = VudListGetTail(&list_);
    EXPECT_EQ(VudListRemoveItem(&list_, VudListGetHead(&list_)), 0u);
    EXPECT_EQ(VudListGetHead(&list_), tail);
    EXPECT_EQ(tail->Previous, nullptr);

    AddOwned(list_, {3, 4});
    // The list is now {2, 3, 4}, so index 1 is the middle node 3. Its removal has to mend Next on
    // one side and Previous on the other, hence the check in both directions.
    EXPECT_EQ(VudListRemoveItem(&list_, VudListGetNthItem(&list_, 1)), 0u);
    EXPECT_EQ(Values(list_), (std::vector<int>{2, 4}));
    EXPECT_EQ(ValuesBackwards(list_), (std::vector<int>{2, 4}));
}

// Freeing unlinks each node from the tail in constant time: a list of the
// size a long NVM settings file gives is freed at once, not in seconds. The
// bound is loose on purpose (sanitizer builds are slow); a scan from the head
// per node takes minutes here.
TEST_F(ListTest, LargeListIsFreedInLinearTime)
{
    // A scan from the head for each node would visit about 200,000 x 200,000 / 2, or 20 billion,
    // nodes.
    constexpr int kNodes = 200000;
    for (int value = 0; value < kNodes; value++) {
        ASSERT_EQ(VudListAddItemData(&list_, &value, sizeof(value)), 0u);
    }
    // The clock starts after the list is filled, so only the freeing is measured.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(VudListFree(&list_), 0u);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(VudListGetHead(&list_), nullptr);
    EXPECT_EQ(VudListGetTail(&list_), nullptr);
    EXPECT_EQ(VudListGetSize(&list_), 0u);
}

TEST_F(ListTest, NodeOfAnotherListIsNotRemovedOrMoved)
{
    AddOwned(list_, {1, 2});
    AddOwned(other_, {3});
    EXPECT_EQ(VudListRemoveItem(&list_, VudListGetHead(&other_)), 150u);
    // The arguments are destination, source and node; the node sits in the destination already,
    // not in the source, and the move is refused.
    EXPECT_EQ(VudListMoveItem(&other_, &list_, VudListGetHead(&other_)), 150u);
    uint32_t index = 0;
    EXPECT_EQ(VudListGetItemIndex(&list_, VudListGetHead(&other_), &index), 150u);
    EXPECT_EQ(Values(list_), (std::vector<int>{1, 2}));
    EXPECT_EQ(Values(other_), (std::vector<int>{3}));
}

TEST_F(ListTest, IndexAndNthItemAgree)
{
    AddOwned(list_, {10, 11, 12});
    for (uint32_t i = 0; i < 3; i++) {
        // 99 is no valid index here, so a call that reports success without writing the index
        // fails the comparison.
        uint32_t index = 99;
        ASSERT_EQ(VudListGetItemIndex(&list_, VudListGetNthItem(&list_, i), &index), 0u);
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(VudListGetNthItem(&list_, 3), nullptr);
}

TEST_F(ListTest, FindStartsAfterTheStartNode)
{
    AddOwned(list_, {5, 6, 5});
    int key = 5;
    // Without a start node the search includes the head. With one it begins behind it, so the
    // second call passes over the 5 it was given and finds the one at the tail.
    VUD_LIST_NODE *first = VudListFindItem(&list_, nullptr, &key, CompareInt);
    EXPECT_EQ(first, VudListGetHead(&list_));
    VUD_LIST_NODE *second = VudListFindItem(&list_, first, &key, CompareInt);
    EXPECT_EQ(second, VudListGetTail(&list_));
    EXPECT_EQ(VudListFindItem(&list_, second, &key, CompareInt), nullptr);
}

// The node data is the answer the compare callback gives for that node.
uint32_t AnswerOfNode(const void *, const void *Data) { return static_cast<uint32_t>(*static_cast<const int *>(Data)); }

// An answer of 141 is a full match, 142 a weaker one and 0 none. The last 141 wins, as index 3 in
// the first case; only without a 141 does the last 142 count, as index 2 in the second. In {141,
// 142} the earlier 141 still beats the later 142.
TEST_F(ListTest, BestMatchPrefersTheLastFullMatch)
{
    struct Case {
        std::vector<int> answers;
        int expected;  // index of the expected node, -1 for none
    } cases[] = {
        {{142, 141, 142, 141}, 3}, {{142, 0, 142}, 2}, {{141, 142}, 0}, {{0, 0}, -1}, {{}, -1},
    };
    for (const Case &test : cases) {
        VUD_LIST answers;
        VudListInitialize(&answers);
        for (int answer : test.answers) {
            ASSERT_EQ(VudListAddItemData(&answers, &answer, sizeof(answer)), 0u);
        }
        VUD_LIST_NODE *best = VudListFindBestMatch(&answers, nullptr, AnswerOfNode);
        // -1 has to become a null pointer before the cast, which would otherwise turn it into
        // index 4294967295.
        VUD_LIST_NODE *expected =
            test.expected < 0 ? nullptr : VudListGetNthItem(&answers, static_cast<uint32_t>(test.expected));
        EXPECT_EQ(best, expected) << "case with " << test.answers.size() << " nodes";
        (void)VudListFree(&answers);
    }
}

// Turns CompareInt's 0 for equal into the match codes the filter expects, 141 for a match and 0
// for none.
uint32_t MatchFull(const void *Key, const void *Data) { return CompareInt(Key, Data) == 0 ? 141u : 0u; }

TEST_F(ListTest, FilterRemovesMatchedOrUnmatchedNodes)
{
    AddOwned(list_, {1, 2, 3, 4});
    AddOwned(other_, {2, 4});
    VUD_LIST removed;
    VudListInitialize(&removed);
    // With true the matched nodes go: 2 and 4 move to the removed list, and 1 and 3 stay.
    EXPECT_EQ(VudListFilterByList(&list_, &other_, &removed, MatchFull, true), 0u);
    EXPECT_EQ(Values(list_), (std::vector<int>{1, 3}));
    EXPECT_EQ(Values(removed), (std::vector<int>{2, 4}));

    // Without a removed-items list the nodes without a match are freed.
    EXPECT_EQ(VudListFilterByList(&removed, &other_, nullptr, MatchFull, false), 0u);
    EXPECT_EQ(Values(removed), (std::vector<int>{2, 4}));
    // This item is borrowed, so filtering it out must drop the node and leave the local variable
    // alone.
    int three = 3;
    ASSERT_EQ(VudListAddItem(&removed, &three), 0u);
    EXPECT_EQ(VudListFilterByList(&removed, &other_, nullptr, MatchFull, false), 0u);
    EXPECT_EQ(Values(removed), (std::vector<int>{2, 4}));
    (void)VudListFree(&removed);
}

TEST_F(ListTest, MoveAndAppendTransferNodes)
{
    AddOwned(list_, {1, 2, 3});
    EXPECT_EQ(VudListMoveItem(&other_, &list_, VudListGetNthItem(&list_, 1)), 0u);
    EXPECT_EQ(Values(list_), (std::vector<int>{1, 3}));
    EXPECT_EQ(Values(other_), (std::vector<int>{2}));
    EXPECT_EQ(VudListAppendList(&other_, &list_), 0u);
    EXPECT_EQ(Values(other_), (std::vector<int>{2, 1, 3}));
    // The backward walk checks the seam, where the first appended node must point back to the old
    // tail.
    EXPECT_EQ(ValuesBackwards(other_), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(VudListGetSize(&list_), 0u);
    EXPECT_EQ(VudListGetHead(&list_), nullptr);
    // Moving out of an empty list moves nothing.
    EXPECT_EQ(VudListMoveItem(&other_, &list_, VudListGetHead(&other_)), 0u);
    // The node passed belongs to the destination, yet the call succeeds because the source is
    // empty; a source with nodes answers 150.
    EXPECT_EQ(VudListGetSize(&other_), 3u);
}

TEST_F(ListTest, CopyKeepsOwnershipOfEachNode)
{
    int shared = 5;
    ASSERT_EQ(VudListAddItem(&other_, &shared), 0u);
    AddOwned(other_, {6});
    ASSERT_EQ(VudListCopyList(&list_, &other_), 0u);
    VUD_LIST_NODE *borrowed = VudListGetHead(&list_);
    VUD_LIST_NODE *owned = VudListGetTail(&list_);
    EXPECT_EQ(borrowed->Data, &shared);
    EXPECT_EQ(borrowed->OwnsData, 0);
    // TearDown frees both lists, so a data block shared by two owning nodes would be freed twice.
    EXPECT_NE(owned->Data, VudListGetTail(&other_)->Data);
    EXPECT_EQ(owned->OwnsData, 1);
    EXPECT_EQ(Values(list_), (std::vector<int>{5, 6}));
    // Copying a list onto itself doubles it once.
    ASSERT_EQ(VudListCopyList(&list_, &list_), 0u);
    // The copy has to stop at the tail the list had at the start; following the nodes it appends
    // would never end.
    EXPECT_EQ(Values(list_), (std::vector<int>{5, 6, 5, 6}));
}

// Answers 7 rather than 1, so the test can see that the list comparison hands back the callback's
// own value.
uint32_t Difference(const void *Left, const void *Right)
{
    return *static_cast<const int *>(Left) == *static_cast<const int *>(Right) ? 0u : 7u;
}

TEST_F(ListTest, CompareListsStopsAtTheShorterList)
{
    AddOwned(list_, {1, 2, 3});
    AddOwned(other_, {1, 2});
    EXPECT_EQ(VudListCompareLists(&list_, &other_, Difference), 0u);
    // The third pair now exists on both sides, 3 against 9, and gives 7; before this add the extra
    // 3 was not compared.
    AddOwned(other_, {9});
    EXPECT_EQ(VudListCompareLists(&list_, &other_, Difference), 7u);
}

// The order field is the item's place in the input and tells items with equal keys apart.
struct Keyed {
    int key;
    int order;
};

// Nonzero means the predecessor may stay in front. The <= matters for stability: with < two equal
// keys would count as out of order.
uint32_t KeyNotAbove(const void *Predecessor, const void *Data)
{
    return static_cast<const Keyed *>(Predecessor)->key <= static_cast<const Keyed *>(Data)->key ? 1u : 0u;
}

TEST_F(ListTest, SortIsStable)
{
    Keyed items[] = {{3, 0}, {1, 1}, {2, 2}, {1, 3}, {3, 4}, {0, 5}};
    for (Keyed &item : items) {
        ASSERT_EQ(VudListAddItem(&list_, &item), 0u);
    }
    ASSERT_EQ(VudListSort(&list_, KeyNotAbove), 0u);
    std::vector<int> order;
    for (VUD_LIST_NODE *node = VudListGetHead(&list_); node != nullptr; node = VudListGetNext(node)) {
        order.push_back(static_cast<Keyed *>(node->Data)->order);
    }
    // The keys 3, 1, 2, 1, 3, 0 sort to 0, 1, 1, 2, 3, 3. Items 1 and 3 share key 1, and items 0
    // and 4 share key 3; each pair keeps its input order.
    EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 2, 0, 4}));
    EXPECT_EQ(static_cast<Keyed *>(VudListGetTail(&list_)->Data)->order, 4);
    // The outer links and the count are checked too, since a sort that relinks nodes could leave a
    // stale pointer at either end.
    EXPECT_EQ(VudListGetHead(&list_)->Previous, nullptr);
    EXPECT_EQ(VudListGetTail(&list_)->Next, nullptr);
    EXPECT_EQ(VudListGetSize(&list_), 6u);
}

TEST_F(ListTest, FreeEmptiesTheList)
{
    AddOwned(list_, {1, 2, 3});
    // TearDown frees this list again, so freeing an already empty list has to work as well.
    EXPECT_EQ(VudListFree(&list_), 0u);
    EXPECT_EQ(VudListGetSize(&list_), 0u);
    EXPECT_EQ(VudListGetHead(&list_), nullptr);
    EXPECT_EQ(VudListGetTail(&list_), nullptr);
}

}  // namespace
