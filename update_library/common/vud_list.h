// The update library's doubly linked list. A node either owns a private copy
// of its data (VudListAddItemData; freed with the node) or only points to
// data owned elsewhere (VudListAddItem). Besides the basic operations the list
// offers callback searches, a best-match search, filtering by another list,
// moving, copying and a stable sort.
#pragma once

#include <cstdint>

#include "vud_status.h"

typedef struct VUD_LIST_NODE {
    void *Data;
    uint32_t DataSize;  // 0 when the data is not owned
    uint8_t OwnsData;
    struct VUD_LIST_NODE *Next;
    struct VUD_LIST_NODE *Previous;
} VUD_LIST_NODE;

typedef struct VUD_LIST {
    VUD_LIST_NODE *Head;
    VUD_LIST_NODE *Tail;
    uint32_t Count;
} VUD_LIST;

// The list operations answer VUD_SUCCESS, VUD_INVALID_PARAMETER,
// VUD_OUT_OF_MEMORY or VUD_LIST_ITEM_NOT_FOUND; a best-match callback
// answers VUD_MATCH_FULL or VUD_MATCH_PARTIAL.

// compare(key, node data): 0 when equal (find), or 141/142 (best match).
typedef uint32_t (*VUD_LIST_COMPARE)(const void *Key, const void *Data);
// order(predecessor data, node data): 1 when the predecessor may stay before.
typedef uint32_t (*VUD_LIST_ORDER)(const void *Predecessor, const void *Data);

void VudListInitialize(VUD_LIST *List);
VUD_LIST_NODE *VudListGetHead(const VUD_LIST *List);
VUD_LIST_NODE *VudListGetTail(const VUD_LIST *List);
VUD_LIST_NODE *VudListGetNext(const VUD_LIST_NODE *Node);
VUD_LIST_NODE *VudListGetPrevious(const VUD_LIST_NODE *Node);
void *VudListGetItemData(const VUD_LIST_NODE *Node);
uint32_t VudListGetSize(const VUD_LIST *List);

[[nodiscard]] uint32_t VudListAddItem(VUD_LIST *List, void *Data);
[[nodiscard]] uint32_t VudListAddItemData(VUD_LIST *List, const void *Data, uint32_t Size);
[[nodiscard]] uint32_t VudListRemoveItem(VUD_LIST *List, VUD_LIST_NODE *Node);
[[nodiscard]] uint32_t VudListGetItemIndex(const VUD_LIST *List, const VUD_LIST_NODE *Node, uint32_t *Index);
VUD_LIST_NODE *VudListGetNthItem(const VUD_LIST *List, uint32_t Index);
VUD_LIST_NODE *VudListFindItem(const VUD_LIST *List, const VUD_LIST_NODE *Start, const void *Key,
                               VUD_LIST_COMPARE Compare);
VUD_LIST_NODE *VudListFindBestMatch(const VUD_LIST *List, const void *Key, VUD_LIST_COMPARE Compare);
[[nodiscard]] uint32_t VudListFilterByList(VUD_LIST *List, const VUD_LIST *Other, VUD_LIST *Removed, VUD_LIST_COMPARE Compare,
                             bool RemoveMatched);
[[nodiscard]] uint32_t VudListMoveItem(VUD_LIST *Destination, VUD_LIST *Source, VUD_LIST_NODE *Node);
[[nodiscard]] uint32_t VudListAppendList(VUD_LIST *List, VUD_LIST *Other);
[[nodiscard]] uint32_t VudListCopyList(VUD_LIST *List, const VUD_LIST *Other);
[[nodiscard]] uint32_t VudListCompareLists(const VUD_LIST *List, const VUD_LIST *Other, VUD_LIST_COMPARE Compare);
[[nodiscard]] uint32_t VudListSort(VUD_LIST *List, VUD_LIST_ORDER Order);
[[nodiscard]] uint32_t VudListFree(VUD_LIST *List);
