// The port tool's doubly linked list.
#include "kord_list.h"

#include <cstring>

#include "kepos_memory.h"

namespace {

bool Contains(const KORD_LIST *List, const KORD_LIST_NODE *Node)
{
    for (const KORD_LIST_NODE *walk = List->Head; walk != nullptr; walk = walk->Next) {
        if (walk == Node) {
            return true;
        }
    }
    return false;
}

void Unlink(KORD_LIST *List, KORD_LIST_NODE *Node)
{
    if (Node->Previous != nullptr) {
        Node->Previous->Next = Node->Next;
    } else {
        List->Head = Node->Next;
    }
    if (Node->Next != nullptr) {
        Node->Next->Previous = Node->Previous;
    } else {
        List->Tail = Node->Previous;
    }
    Node->Next = nullptr;
    Node->Previous = nullptr;
    List->Count--;
}

void Append(KORD_LIST *List, KORD_LIST_NODE *Node)
{
    Node->Next = nullptr;
    Node->Previous = List->Tail;
    if (List->Tail != nullptr) {
        List->Tail->Next = Node;
    } else {
        List->Head = Node;
    }
    List->Tail = Node;
    List->Count++;
}

// Links Node right behind After, or at the head when After is null.
void InsertAfter(KORD_LIST *List, KORD_LIST_NODE *After, KORD_LIST_NODE *Node)
{
    Node->Previous = After;
    Node->Next = After != nullptr ? After->Next : List->Head;
    if (Node->Next != nullptr) {
        Node->Next->Previous = Node;
    } else {
        List->Tail = Node;
    }
    if (After != nullptr) {
        After->Next = Node;
    } else {
        List->Head = Node;
    }
    List->Count++;
}

}  // namespace

void KordListInitialize(KORD_LIST *List)
{
    if (List != nullptr) {
        List->Head = nullptr;
        List->Tail = nullptr;
        List->Count = 0;
    }
}

KORD_LIST_NODE *KordListGetHead(const KORD_LIST *List)
{
    return List != nullptr ? List->Head : nullptr;
}

KORD_LIST_NODE *KordListGetTail(const KORD_LIST *List)
{
    return List != nullptr ? List->Tail : nullptr;
}

KORD_LIST_NODE *KordListGetNext(const KORD_LIST_NODE *Node)
{
    return Node != nullptr ? Node->Next : nullptr;
}

KORD_LIST_NODE *KordListGetPrevious(const KORD_LIST_NODE *Node)
{
    return Node != nullptr ? Node->Previous : nullptr;
}

void *KordListGetItemData(const KORD_LIST_NODE *Node)
{
    return Node != nullptr ? Node->Data : nullptr;
}

uint32_t KordListGetSize(const KORD_LIST *List)
{
    return List != nullptr ? List->Count : 0u;
}

KORD_LIST_NODE *KordListGetNthItem(const KORD_LIST *List, uint32_t Index)
{
    if (List == nullptr) {
        return nullptr;
    }
    KORD_LIST_NODE *walk = List->Head;
    for (uint32_t i = 0; walk != nullptr && i < Index; i++) {
        walk = walk->Next;
    }
    return walk;
}

KORD_STATUS KordListAddItem(KORD_LIST *List, void *Data)
{
    if (List == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_LIST_NODE *node = static_cast<KORD_LIST_NODE *>(KEP_ALLOCATE(sizeof(KORD_LIST_NODE)));
    if (node == nullptr) {
        return KORD_OUT_OF_MEMORY;
    }
    node->Data = Data;
    Append(List, node);
    return KORD_SUCCESS;
}

KORD_STATUS KordListAddItemData(KORD_LIST *List, const void *Data, uint32_t Size)
{
    if (List == nullptr || Data == nullptr || Size == 0) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_LIST_NODE *node = static_cast<KORD_LIST_NODE *>(KEP_ALLOCATE(sizeof(KORD_LIST_NODE)));
    if (node == nullptr) {
        return KORD_OUT_OF_MEMORY;
    }
    node->Data = KEP_ALLOCATE(Size);
    if (node->Data == nullptr) {
        KEP_FREE(node);
        return KORD_OUT_OF_MEMORY;
    }
    std::memcpy(node->Data, Data, Size);
    node->DataSize = Size;
    node->OwnsData = 1;
    Append(List, node);
    return KORD_SUCCESS;
}

KORD_STATUS KordListRemoveItem(KORD_LIST *List, KORD_LIST_NODE *Node)
{
    if (List == nullptr || Node == nullptr || !Contains(List, Node)) {
        return KORD_INVALID_PARAMETER;
    }
    Unlink(List, Node);
    if (Node->OwnsData != 0) {
        KEP_FREE(Node->Data);
    }
    KEP_FREE(Node);
    return KORD_SUCCESS;
}

KORD_STATUS KordListClear(KORD_LIST *List)
{
    if (List == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS result = KORD_SUCCESS;
    while (List->Tail != nullptr) {
        KORD_STATUS status = KordListRemoveItem(List, List->Tail);
        if (status != KORD_SUCCESS) {
            result = status;
            break;
        }
    }
    KordListInitialize(List);
    return result;
}

KORD_STATUS KordListGetItemIndex(const KORD_LIST *List, const KORD_LIST_NODE *Node, uint32_t *Index)
{
    if (List == nullptr || Node == nullptr || Index == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    uint32_t position = 0;
    for (const KORD_LIST_NODE *walk = List->Head; walk != nullptr; walk = walk->Next, position++) {
        if (walk == Node) {
            *Index = position;
            return KORD_SUCCESS;
        }
    }
    return KORD_INVALID_PARAMETER;
}

KORD_STATUS KordListMoveItem(KORD_LIST *Destination, KORD_LIST *Source, KORD_LIST_NODE *Node)
{
    if (Destination == nullptr || Source == nullptr || Node == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (Source->Count == 0) {
        return KORD_SUCCESS;
    }
    if (!Contains(Source, Node)) {
        return KORD_INVALID_PARAMETER;
    }
    Unlink(Source, Node);
    Append(Destination, Node);
    return KORD_SUCCESS;
}

KORD_LIST_NODE *KordListFindItem(const KORD_LIST *List, const KORD_LIST_NODE *Start, const void *Key,
                                 KORD_LIST_COMPARE Compare)
{
    if (List == nullptr || Key == nullptr || Compare == nullptr) {
        return nullptr;
    }
    KORD_LIST_NODE *walk = Start != nullptr ? Start->Next : List->Head;
    for (; walk != nullptr; walk = walk->Next) {
        if (Compare(Key, walk->Data) == 0) {
            return walk;
        }
    }
    return nullptr;
}

KORD_LIST_NODE *KordListFindBestItem(const KORD_LIST *List, const void *Key, KORD_LIST_RATE Rate)
{
    if (List == nullptr || Rate == nullptr) {
        return nullptr;
    }
    KORD_LIST_NODE *exact = nullptr;
    KORD_LIST_NODE *candidate = nullptr;
    for (KORD_LIST_NODE *walk = List->Head; walk != nullptr; walk = walk->Next) {
        int32_t rating = Rate(Key, walk->Data);
        if (rating == KORD_LIST_EXACT_MATCH) {
            exact = walk;
        } else if (rating == KORD_LIST_CANDIDATE) {
            candidate = walk;
        }
    }
    return exact != nullptr ? exact : candidate;
}

KORD_STATUS KordListFilter(KORD_LIST *List, const KORD_LIST *Other, KORD_LIST *Destination, KORD_LIST_RATE Rate,
                           uint32_t Mode)
{
    if (List == nullptr || Other == nullptr || Rate == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (List->Count == 0 || Other->Count == 0) {
        return KORD_SUCCESS;
    }
    KORD_LIST_NODE *walk = List->Head;
    while (walk != nullptr) {
        KORD_LIST_NODE *next = walk->Next;
        bool matched = KordListFindBestItem(Other, walk->Data, Rate) != nullptr;
        if (matched == (Mode == KORD_LIST_FILTER_MATCHED)) {
            KORD_STATUS status = Destination != nullptr ? KordListMoveItem(Destination, List, walk)
                                                        : KordListRemoveItem(List, walk);
            if (status != KORD_SUCCESS) {
                return status;
            }
        }
        walk = next;
    }
    return KORD_SUCCESS;
}

KORD_STATUS KordListAppendList(KORD_LIST *Destination, KORD_LIST *Source)
{
    if (Destination == nullptr || Source == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (Source->Head == nullptr) {
        return KORD_SUCCESS;
    }
    if (Destination->Tail != nullptr) {
        Destination->Tail->Next = Source->Head;
        Source->Head->Previous = Destination->Tail;
    } else {
        Destination->Head = Source->Head;
    }
    Destination->Tail = Source->Tail;
    Destination->Count += Source->Count;
    KordListInitialize(Source);
    return KORD_SUCCESS;
}

KORD_STATUS KordListCopyList(KORD_LIST *Destination, const KORD_LIST *Source)
{
    if (Destination == nullptr || Source == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    for (const KORD_LIST_NODE *walk = Source->Head; walk != nullptr; walk = walk->Next) {
        KORD_STATUS status = walk->DataSize != 0 ? KordListAddItemData(Destination, walk->Data, walk->DataSize)
                                                 : KordListAddItem(Destination, walk->Data);
        if (status != KORD_SUCCESS) {
            return status;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS KordListSort(KORD_LIST *List, KORD_LIST_COMPARE Compare)
{
    if (List == nullptr || Compare == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_LIST_NODE *walk = List->Head != nullptr ? List->Head->Next : nullptr;
    while (walk != nullptr) {
        KORD_LIST_NODE *next = walk->Next;
        KORD_LIST_NODE *earlier = walk->Previous;
        while (earlier != nullptr && Compare(earlier->Data, walk->Data) != 1) {
            earlier = earlier->Previous;
        }
        if (earlier != walk->Previous) {
            Unlink(List, walk);
            InsertAfter(List, earlier, walk);
        }
        walk = next;
    }
    return KORD_SUCCESS;
}
