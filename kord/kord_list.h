// The port tool's doubly linked list. A node either owns a copy of its
// item's data (size recorded) or points to data owned elsewhere (size 0).
#pragma once

#include <cstdint>

#include "kord_status.h"

typedef struct KORD_LIST_NODE {
    void *Data;
    uint32_t DataSize;  // 0 when the data is not owned
    uint8_t OwnsData;
    struct KORD_LIST_NODE *Next;
    struct KORD_LIST_NODE *Previous;
} KORD_LIST_NODE;

typedef struct {
    KORD_LIST_NODE *Head;
    KORD_LIST_NODE *Tail;
    uint32_t Count;
} KORD_LIST;

// 0 when Key and Data match (find), 1 when Earlier sorts before Later (sort).
typedef int32_t (*KORD_LIST_COMPARE)(const void *Key, const void *Data);
// 1 an exact match, 2 a candidate, anything else no match.
typedef int32_t (*KORD_LIST_RATE)(const void *Key, const void *Data);

constexpr int32_t KORD_LIST_EXACT_MATCH = 1;
constexpr int32_t KORD_LIST_CANDIDATE = 2;
// KordListFilter mode that takes out the nodes with a match.
constexpr uint32_t KORD_LIST_FILTER_MATCHED = 1u;

void KordListInitialize(KORD_LIST *List);
KORD_LIST_NODE *KordListGetHead(const KORD_LIST *List);
KORD_LIST_NODE *KordListGetTail(const KORD_LIST *List);
KORD_LIST_NODE *KordListGetNext(const KORD_LIST_NODE *Node);
KORD_LIST_NODE *KordListGetPrevious(const KORD_LIST_NODE *Node);
void *KordListGetItemData(const KORD_LIST_NODE *Node);
uint32_t KordListGetSize(const KORD_LIST *List);
KORD_LIST_NODE *KordListGetNthItem(const KORD_LIST *List, uint32_t Index);
KORD_STATUS KordListAddItem(KORD_LIST *List, void *Data);
KORD_STATUS KordListAddItemData(KORD_LIST *List, const void *Data, uint32_t Size);
KORD_STATUS KordListRemoveItem(KORD_LIST *List, KORD_LIST_NODE *Node);
KORD_STATUS KordListClear(KORD_LIST *List);
KORD_STATUS KordListGetItemIndex(const KORD_LIST *List, const KORD_LIST_NODE *Node, uint32_t *Index);
KORD_STATUS KordListMoveItem(KORD_LIST *Destination, KORD_LIST *Source, KORD_LIST_NODE *Node);
KORD_LIST_NODE *KordListFindItem(const KORD_LIST *List, const KORD_LIST_NODE *Start, const void *Key,
                                 KORD_LIST_COMPARE Compare);
KORD_LIST_NODE *KordListFindBestItem(const KORD_LIST *List, const void *Key, KORD_LIST_RATE Rate);
KORD_STATUS KordListFilter(KORD_LIST *List, const KORD_LIST *Other, KORD_LIST *Destination, KORD_LIST_RATE Rate,
                           uint32_t Mode);
KORD_STATUS KordListAppendList(KORD_LIST *Destination, KORD_LIST *Source);
KORD_STATUS KordListCopyList(KORD_LIST *Destination, const KORD_LIST *Source);
KORD_STATUS KordListSort(KORD_LIST *List, KORD_LIST_COMPARE Compare);
