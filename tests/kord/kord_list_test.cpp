// The port tool's list container: links, ownership of copied data, moves,
// searches, filtering, appending, copying and the stable sort.
#include <gtest/gtest.h>

#include <vector>

#include "kord_list.h"

namespace {

// The code drives a doubly linked list of untyped nodes with int payloads and checks what each
// operation leaves behind. Tests fill lists through AddCopies, call one list function at a time,
// and compare the result with a plain vector obtained from Values, which also cross-checks both
// link directions and the stored size. Small callbacks supply the compare, rating and order rules
// that searching, filtering and sorting need. Lists hold heap copies or borrowed pointers, so the
// tests end by clearing what they filled.
std::vector<int> Values(const KORD_LIST &List)
{
    std::vector<int> values;
    for (KORD_LIST_NODE *node = KordListGetHead(&List); node != nullptr; node = KordListGetNext(node)) {
        values.push_back(*static_cast<int *>(KordListGetItemData(node)));
    }
    // The backward links agree with the forward ones.
    std::vector<int> backward;
    for (KORD_LIST_NODE *node = KordListGetTail(&List); node != nullptr; node = KordListGetPrevious(node)) {
        // Inserting at the front undoes the reverse walk, so both vectors should come out in the
        // same order and can be compared directly.
        backward.insert(backward.begin(), *static_cast<int *>(KordListGetItemData(node)));
    }
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a vector.
    EXPECT_EQ(values, backward);
    EXPECT_EQ(KordListGetSize(&List), values.size());
    return values;
}

// Returns void so that ASSERT_EQ can be used; a failed add ends this helper but not the test that
// called it.
void AddCopies(KORD_LIST *List, const std::vector<int> &Numbers)
{
    for (int number : Numbers) {
        // The address passed is that of the loop variable, which is gone after each round. This
        // works only because KordListAddItemData copies the bytes; KordListAddItem would leave
        // dangling pointers.
        ASSERT_EQ(KordListAddItemData(List, &number, sizeof(number)), KORD_SUCCESS);
    }
}

// Follows the memcmp convention in which 0 means a match, so KordListFindItem stops at the node
// for which this returns 0.
int32_t CompareEqual(const void *Key, const void *Data)
{
    return *static_cast<const int *>(Key) == *static_cast<const int *>(Data) ? 0 : 1;
}

// Ratings kept in the data: the number itself is the rating.
int32_t RateByValue(const void *, const void *Data)
{
    // The key is ignored, so a test scripts the ratings simply by choosing the numbers in the
    // list.
    return *static_cast<const int *>(Data);
}

// Match when the tens digit agrees: exact when the number is equal.
int32_t RateByTens(const void *Key, const void *Data)
{
    int key = *static_cast<const int *>(Key);
    int data = *static_cast<const int *>(Data);
    if (key == data) {
        return KORD_LIST_EXACT_MATCH;
    }
    // Integer division drops the units: 25 against 22 gives 2 == 2, a candidate, while 31 against
    // 22 gives 3 and 2, no match.
    return key / 10 == data / 10 ? KORD_LIST_CANDIDATE : 0;
}

// Answers 1 when the pair may stay as it is. Equal tens also answer 1 (12 before 11 gives 1 <= 1),
// and that is what lets the sort keep ties in their first order.
int32_t EarlierIsNotGreater(const void *Earlier, const void *Later)
{
    return *static_cast<const int *>(Earlier) / 10 <= *static_cast<const int *>(Later) / 10 ? 1 : 0;
}

int32_t AlwaysBefore(const void *, const void *)
{
    return 1;
}

TEST(KordList, AddReferenceAndOwnedCopy)
{
    KORD_LIST list;
    KordListInitialize(&list);
    int shared = 5;
    ASSERT_EQ(KordListAddItem(&list, &shared), KORD_SUCCESS);
    int copied = 6;
    ASSERT_EQ(KordListAddItemData(&list, &copied, sizeof(copied)), KORD_SUCCESS);
    // Changing the source after the add shows that the node holds its own copy: the list must
    // still read 6.
    copied = 7;
    EXPECT_EQ(Values(list), (std::vector<int>{5, 6}));
    // A reference node stores the caller's pointer itself and reports a data size of 0, while the
    // copied node reports its size and sets OwnsData.
    EXPECT_EQ(KordListGetHead(&list)->Data, &shared);
    EXPECT_EQ(KordListGetHead(&list)->DataSize, 0u);
    EXPECT_EQ(KordListGetTail(&list)->DataSize, sizeof(int));
    EXPECT_EQ(KordListGetTail(&list)->OwnsData, 1u);

    EXPECT_EQ(KordListAddItemData(&list, &copied, 0), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListAddItemData(&list, nullptr, 4), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListAddItem(nullptr, &shared), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListGetSize(&list), 2u);
    // Clearing must free the copy but leave the borrowed pointer alone, since it points at a local
    // variable.
    EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);
    EXPECT_EQ(shared, 5);
    EXPECT_EQ(KordListGetHead(&list), nullptr);
}

// The getters answer null or 0 for a null list or node, so loops over them simply end; clear and
// sort report KORD_INVALID_PARAMETER instead.
TEST(KordList, NullArgumentsAnswerEmpty)
{
    EXPECT_EQ(KordListGetHead(nullptr), nullptr);
    EXPECT_EQ(KordListGetTail(nullptr), nullptr);
    EXPECT_EQ(KordListGetNext(nullptr), nullptr);
    EXPECT_EQ(KordListGetPrevious(nullptr), nullptr);
    EXPECT_EQ(KordListGetItemData(nullptr), nullptr);
    EXPECT_EQ(KordListGetSize(nullptr), 0u);
    EXPECT_EQ(KordListGetNthItem(nullptr, 0), nullptr);
    EXPECT_EQ(KordListClear(nullptr), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListSort(nullptr, AlwaysBefore), KORD_INVALID_PARAMETER);
}

TEST(KordList, NthItemAndIndex)
{
    // A zero-filled list is used without KordListInitialize, so all zeros has to remain a valid
    // empty list.
    KORD_LIST list = {};
    AddCopies(&list, {10, 20, 30});
    EXPECT_EQ(*static_cast<int *>(KordListGetItemData(KordListGetNthItem(&list, 2))), 30);
    // Positions count from 0, so an index equal to the size is already past the end.
    EXPECT_EQ(KordListGetNthItem(&list, 3), nullptr);
    uint32_t index = 99;
    EXPECT_EQ(KordListGetItemIndex(&list, KordListGetNthItem(&list, 1), &index), KORD_SUCCESS);
    EXPECT_EQ(index, 1u);
    KORD_LIST other = {};
    AddCopies(&other, {40});
    // A node of another list is refused, so the lookup has to find the node in the given list and
    // cannot trust the pointer.
    EXPECT_EQ(KordListGetItemIndex(&list, KordListGetHead(&other), &index), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListGetItemIndex(&list, nullptr, &index), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);
    EXPECT_EQ(KordListClear(&other), KORD_SUCCESS);
}

TEST(KordList, RemoveKeepsLinksAndRefusesForeignNodes)
{
    KORD_LIST list = {};
    AddCopies(&list, {1, 2, 3, 4});
    // Each index applies to what the former removals left: {1,2,3,4} loses its middle node 2, then
    // its tail 4, then its head 1, and last its sole node 3. Every link-repair case is passed
    // once.
    struct {
        uint32_t Index;
        std::vector<int> Left;
    } removals[] = {{1, {1, 3, 4}}, {2, {1, 3}}, {0, {3}}, {0, {}}};
    for (const auto &removal : removals) {
        SCOPED_TRACE(removal.Index);
        EXPECT_EQ(KordListRemoveItem(&list, KordListGetNthItem(&list, removal.Index)), KORD_SUCCESS);
        EXPECT_EQ(Values(list), removal.Left);
    }
    EXPECT_EQ(KordListGetHead(&list), nullptr);
    EXPECT_EQ(KordListGetTail(&list), nullptr);

    KORD_LIST other = {};
    // The emptied list is filled again, which would fail if a removal had left a stale head or
    // tail.
    AddCopies(&list, {5});
    AddCopies(&other, {6});
    EXPECT_EQ(KordListRemoveItem(&list, KordListGetHead(&other)), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListRemoveItem(nullptr, KordListGetHead(&other)), KORD_INVALID_PARAMETER);
    EXPECT_EQ(Values(list), (std::vector<int>{5}));
    EXPECT_EQ(Values(other), (std::vector<int>{6}));
    EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);
    EXPECT_EQ(KordListClear(&other), KORD_SUCCESS);
}

TEST(KordList, MoveAppendAndCopy)
{
    KORD_LIST source = {};
    KORD_LIST destination = {};
    AddCopies(&source, {1, 2, 3});
    AddCopies(&destination, {9});
    // The moved node goes to the end of the destination: {9} becomes {9, 2}.
    EXPECT_EQ(KordListMoveItem(&destination, &source, KordListGetNthItem(&source, 1)), KORD_SUCCESS);
    EXPECT_EQ(Values(source), (std::vector<int>{1, 3}));
    EXPECT_EQ(Values(destination), (std::vector<int>{9, 2}));
    EXPECT_EQ(KordListMoveItem(&destination, &source, KordListGetHead(&destination)), KORD_INVALID_PARAMETER);
    KORD_LIST empty = {};
    // An empty source answers success and moves nothing, even though the node is not in it; a
    // filled source refuses such a node, as just above.
    EXPECT_EQ(KordListMoveItem(&destination, &empty, KordListGetHead(&destination)), KORD_SUCCESS);
    EXPECT_EQ(Values(destination), (std::vector<int>{9, 2}));

    // Appending transfers the nodes and leaves the source empty, so the second append finds
    // nothing to add and the third refills an empty list.
    EXPECT_EQ(KordListAppendList(&destination, &source), KORD_SUCCESS);
    EXPECT_EQ(Values(destination), (std::vector<int>{9, 2, 1, 3}));
    EXPECT_EQ(Values(source), (std::vector<int>{}));
    EXPECT_EQ(KordListAppendList(&destination, &source), KORD_SUCCESS);
    EXPECT_EQ(KordListAppendList(&source, &destination), KORD_SUCCESS);
    EXPECT_EQ(Values(source), (std::vector<int>{9, 2, 1, 3}));
    EXPECT_EQ(KordListAppendList(nullptr, &source), KORD_INVALID_PARAMETER);

    int shared = 7;
    ASSERT_EQ(KordListAddItem(&source, &shared), KORD_SUCCESS);
    KORD_LIST copy = {};
    EXPECT_EQ(KordListCopyList(&copy, &source), KORD_SUCCESS);
    EXPECT_EQ(Values(copy), (std::vector<int>{9, 2, 1, 3, 7}));
    // Owned data is duplicated, so each list can free its own; the borrowed pointer is shared by
    // both tails.
    EXPECT_NE(KordListGetHead(&copy)->Data, KordListGetHead(&source)->Data);
    EXPECT_EQ(KordListGetTail(&copy)->Data, &shared);
    EXPECT_EQ(KordListClear(&copy), KORD_SUCCESS);
    EXPECT_EQ(KordListClear(&source), KORD_SUCCESS);
}

TEST(KordList, FindAndBestMatch)
{
    KORD_LIST list = {};
    AddCopies(&list, {4, 8, 4});
    int key = 4;
    KORD_LIST_NODE *first = KordListFindItem(&list, nullptr, &key, CompareEqual);
    EXPECT_EQ(first, KordListGetNthItem(&list, 0));
    // The search begins after the node given, so passing the last hit finds the next one; null
    // starts at the head.
    EXPECT_EQ(KordListFindItem(&list, first, &key, CompareEqual), KordListGetNthItem(&list, 2));
    EXPECT_EQ(KordListFindItem(&list, KordListGetNthItem(&list, 2), &key, CompareEqual), nullptr);
    // CompareEqual dereferences its key, so a null key has to be answered before the callback
    // runs.
    EXPECT_EQ(KordListFindItem(&list, nullptr, nullptr, CompareEqual), nullptr);
    EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);

    // In these rows 1 beats 2, the later of equal ratings wins, and 0 and 3 do not count. {1, 2,
    // 1, 0} therefore gives index 2, not 0.
    const struct {
        std::vector<int> Ratings;
        int Best;  // index, -1 for none
    } cases[] = {{{2, 1, 2}, 1}, {{2, 0, 2}, 2}, {{1, 2, 1, 0}, 2}, {{0, 3, 0}, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Best);
        KORD_LIST rated = {};
        AddCopies(&rated, c.Ratings);
        KORD_LIST_NODE *best = KordListFindBestItem(&rated, &key, RateByValue);
        EXPECT_EQ(best, c.Best < 0 ? nullptr : KordListGetNthItem(&rated, static_cast<uint32_t>(c.Best)));
        EXPECT_EQ(KordListClear(&rated), KORD_SUCCESS);
    }
}

TEST(KordList, FilterTakesOutMatchedOrUnmatchedNodes)
{
    // Against {12, 22}, the entries 11, 22 and 25 share a tens digit with some element and 31 and
    // 45 do not. Mode 0 takes the unmatched ones instead, and without a destination the matched
    // nodes still leave the list.
    const struct {
        uint32_t Mode;
        bool ToDestination;
        std::vector<int> Left;
        std::vector<int> Taken;
    } cases[] = {
        {KORD_LIST_FILTER_MATCHED, true, {31, 45}, {11, 22, 25}},
        {0, true, {11, 22, 25}, {31, 45}},
        {KORD_LIST_FILTER_MATCHED, false, {31, 45}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        KORD_LIST list = {};
        KORD_LIST other = {};
        KORD_LIST taken = {};
        AddCopies(&list, {11, 22, 31, 25, 45});
        AddCopies(&other, {12, 22});
        EXPECT_EQ(KordListFilter(&list, &other, c.ToDestination ? &taken : nullptr, RateByTens, c.Mode),
                  KORD_SUCCESS);
        EXPECT_EQ(Values(list), c.Left);
        EXPECT_EQ(Values(taken), c.Taken);
        EXPECT_EQ(Values(other), (std::vector<int>{12, 22}));
        EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);
        EXPECT_EQ(KordListClear(&other), KORD_SUCCESS);
        EXPECT_EQ(KordListClear(&taken), KORD_SUCCESS);
    }
    KORD_LIST list = {};
    KORD_LIST empty = {};
    AddCopies(&list, {1});
    // With nothing to compare against no node counts as matched, so the list keeps its 1.
    EXPECT_EQ(KordListFilter(&list, &empty, nullptr, RateByTens, KORD_LIST_FILTER_MATCHED), KORD_SUCCESS);
    EXPECT_EQ(KordListFilter(&list, &empty, nullptr, nullptr, 0), KORD_INVALID_PARAMETER);
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
    EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);
}

TEST(KordList, SortIsStable)
{
    KORD_LIST list = {};
    AddCopies(&list, {31, 12, 23, 11, 32, 13});
    EXPECT_EQ(KordListSort(&list, EarlierIsNotGreater), KORD_SUCCESS);
    // The tens are 3, 1, 2, 1, 3, 1. The three tens keep their order 12, 11, 13, and 31 stays
    // before 32.
    EXPECT_EQ(Values(list), (std::vector<int>{12, 11, 13, 23, 31, 32}));
    // A rule that accepts every pair must leave the order untouched.
    EXPECT_EQ(KordListSort(&list, AlwaysBefore), KORD_SUCCESS);
    EXPECT_EQ(Values(list), (std::vector<int>{12, 11, 13, 23, 31, 32}));
    EXPECT_EQ(KordListSort(&list, nullptr), KORD_INVALID_PARAMETER);
    EXPECT_EQ(KordListClear(&list), KORD_SUCCESS);
}

}  // namespace
