// The update library's doubly linked list.
#include "vud_list.h"

#include "kepos_memory.h"
#include "kepos_string.h"
#include "vud_log.h"

void VudListInitialize(VUD_LIST *List)
{
    if (List != nullptr) {
        List->Head = nullptr;
        List->Tail = nullptr;
        List->Count = 0;
    }
}

VUD_LIST_NODE *VudListGetHead(const VUD_LIST *List) { return List == nullptr ? nullptr : List->Head; }

VUD_LIST_NODE *VudListGetTail(const VUD_LIST *List) { return List == nullptr ? nullptr : List->Tail; }

VUD_LIST_NODE *VudListGetNext(const VUD_LIST_NODE *Node) { return Node == nullptr ? nullptr : Node->Next; }

VUD_LIST_NODE *VudListGetPrevious(const VUD_LIST_NODE *Node) { return Node == nullptr ? nullptr : Node->Previous; }

void *VudListGetItemData(const VUD_LIST_NODE *Node) { return Node == nullptr ? nullptr : Node->Data; }

uint32_t VudListGetSize(const VUD_LIST *List) { return List == nullptr ? 0 : List->Count; }

// Hangs a node that belongs to no list at the list's end.
static void AppendNode(VUD_LIST *List, VUD_LIST_NODE *Node)
{
    Node->Next = nullptr;
    Node->Previous = List->Tail;
    if (List->Count == 0) {
        List->Head = Node;
    } else {
        List->Tail->Next = Node;
    }
    List->Tail = Node;
    List->Count++;
}

// Takes a node of the list out of it, fixing head, tail and count.
static void UnlinkNode(VUD_LIST *List, VUD_LIST_NODE *Node)
{
    if (Node->Previous != nullptr) {
        Node->Previous->Next = Node->Next;
    }
    if (Node->Next != nullptr) {
        Node->Next->Previous = Node->Previous;
    }
    if (List->Tail == Node) {
        List->Tail = Node->Previous;
    }
    if (List->Head == Node) {
        List->Head = Node->Next;
    }
    List->Count--;
    Node->Next = nullptr;
    Node->Previous = nullptr;
}

static bool ContainsNode(const VUD_LIST *List, const VUD_LIST_NODE *Node)
{
    for (const VUD_LIST_NODE *walk = List->Head; walk != nullptr; walk = walk->Next) {
        if (walk == Node) {
            return true;
        }
    }
    return false;
}

uint32_t VudListAddItem(VUD_LIST *List, void *Data)
{
    if (List == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto *node = static_cast<VUD_LIST_NODE *>(KEP_ALLOCATE(sizeof(VUD_LIST_NODE)));
    if (node == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    node->Data = Data;
    node->DataSize = 0;
    node->OwnsData = 0;
    AppendNode(List, node);
    return VUD_SUCCESS;
}

uint32_t VudListAddItemData(VUD_LIST *List, const void *Data, uint32_t Size)
{
    if (List == nullptr || Data == nullptr || Size == 0) {
        return VUD_INVALID_PARAMETER;
    }
    void *copy = KEP_ALLOCATE(Size);
    if (copy == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    KepMemoryCopySafe(copy, Size, Data, Size);
    uint32_t status = VudListAddItem(List, copy);
    if (status != VUD_SUCCESS) {
        KEP_FREE(copy);
        return status;
    }
    List->Tail->OwnsData = 1;
    List->Tail->DataSize = Size;
    return VUD_SUCCESS;
}

// Unlinks a node known to be in the list and frees it with its owned data.
static void FreeNode(VUD_LIST *List, VUD_LIST_NODE *Node)
{
    UnlinkNode(List, Node);
    if (Node->OwnsData != 0) {
        KEP_FREE(Node->Data);
    }
    KEP_FREE(Node);
}

uint32_t VudListRemoveItem(VUD_LIST *List, VUD_LIST_NODE *Node)
{
    if (List == nullptr || Node == nullptr || !ContainsNode(List, Node)) {
        return VUD_LIST_ITEM_NOT_FOUND;
    }
    FreeNode(List, Node);
    return VUD_SUCCESS;
}

uint32_t VudListGetItemIndex(const VUD_LIST *List, const VUD_LIST_NODE *Node, uint32_t *Index)
{
    if (List == nullptr || Node == nullptr || Index == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t position = 0;
    for (const VUD_LIST_NODE *walk = List->Head; walk != nullptr; walk = walk->Next, position++) {
        if (walk == Node) {
            *Index = position;
            return VUD_SUCCESS;
        }
    }
    return VUD_LIST_ITEM_NOT_FOUND;
}

VUD_LIST_NODE *VudListGetNthItem(const VUD_LIST *List, uint32_t Index)
{
    if (List == nullptr || Index >= List->Count) {
        return nullptr;
    }
    VUD_LIST_NODE *walk = List->Head;
    for (uint32_t i = 0; i < Index && walk != nullptr; i++) {
        walk = walk->Next;
    }
    return walk;
}

VUD_LIST_NODE *VudListFindItem(const VUD_LIST *List, const VUD_LIST_NODE *Start, const void *Key,
                               VUD_LIST_COMPARE Compare)
{
    if (List == nullptr || Compare == nullptr) {
        return nullptr;
    }
    for (VUD_LIST_NODE *walk = Start != nullptr ? Start->Next : List->Head; walk != nullptr; walk = walk->Next) {
        if (Compare(Key, walk->Data) == 0) {
            return walk;
        }
    }
    return nullptr;
}

VUD_LIST_NODE *VudListFindBestMatch(const VUD_LIST *List, const void *Key, VUD_LIST_COMPARE Compare)
{
    if (List == nullptr || Compare == nullptr || List->Count == 0) {
        return nullptr;
    }
    VUD_LIST_NODE *full = nullptr;
    VUD_LIST_NODE *partial = nullptr;
    for (VUD_LIST_NODE *walk = List->Head; walk != nullptr; walk = walk->Next) {
        uint32_t result = Compare(Key, walk->Data);
        if (result == VUD_MATCH_FULL) {
            full = walk;
        } else if (result == VUD_MATCH_PARTIAL) {
            partial = walk;
        }
    }
    return full != nullptr ? full : partial;
}

uint32_t VudListFilterByList(VUD_LIST *List, const VUD_LIST *Other, VUD_LIST *Removed, VUD_LIST_COMPARE Compare,
                             bool RemoveMatched)
{
    if (List == nullptr || Other == nullptr || Compare == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_LIST_NODE *next = nullptr;
    for (VUD_LIST_NODE *walk = List->Head; walk != nullptr && Other->Count != 0; walk = next) {
        next = walk->Next;
        bool matched = VudListFindBestMatch(Other, walk->Data, Compare) != nullptr;
        if (matched != RemoveMatched) {
            continue;
        }
        if (Removed != nullptr) {
            uint32_t status = VudListMoveItem(Removed, List, walk);
            if (status != VUD_SUCCESS) {
                return status;
            }
        } else {
            uint32_t status = VudListRemoveItem(List, walk);
            if (status != VUD_SUCCESS) {
                VUD_LOG_CALL_ERROR("VudListRemoveItem", status);
                return status;
            }
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudListMoveItem(VUD_LIST *Destination, VUD_LIST *Source, VUD_LIST_NODE *Node)
{
    if (Destination == nullptr || Source == nullptr || Node == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Source->Count == 0) {
        return VUD_SUCCESS;
    }
    if (!ContainsNode(Source, Node)) {
        return VUD_LIST_ITEM_NOT_FOUND;
    }
    UnlinkNode(Source, Node);
    AppendNode(Destination, Node);
    return VUD_SUCCESS;
}

uint32_t VudListAppendList(VUD_LIST *List, VUD_LIST *Other)
{
    if (List == nullptr || Other == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Other->Count == 0 || List == Other) {
        return VUD_SUCCESS;
    }
    if (List->Count == 0) {
        List->Head = Other->Head;
    } else {
        List->Tail->Next = Other->Head;
        Other->Head->Previous = List->Tail;
    }
    List->Tail = Other->Tail;
    List->Count += Other->Count;
    VudListInitialize(Other);
    return VUD_SUCCESS;
}

uint32_t VudListCopyList(VUD_LIST *List, const VUD_LIST *Other)
{
    if (List == nullptr || Other == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // The number of nodes is taken first so that copying a list onto itself ends.
    uint32_t remaining = Other->Count;
    for (VUD_LIST_NODE *walk = Other->Head; walk != nullptr && remaining > 0; walk = walk->Next, remaining--) {
        uint32_t status = walk->OwnsData != 0 ? VudListAddItemData(List, walk->Data, walk->DataSize)
                                              : VudListAddItem(List, walk->Data);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudListCompareLists(const VUD_LIST *List, const VUD_LIST *Other, VUD_LIST_COMPARE Compare)
{
    if (List == nullptr || Other == nullptr || Compare == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_LIST_NODE *left = List->Head;
    const VUD_LIST_NODE *right = Other->Head;
    for (; left != nullptr && right != nullptr; left = left->Next, right = right->Next) {
        uint32_t result = Compare(left->Data, right->Data);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

uint32_t VudListSort(VUD_LIST *List, VUD_LIST_ORDER Order)
{
    if (List == nullptr || Order == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_LIST_NODE *next = nullptr;
    for (VUD_LIST_NODE *node = List->Head != nullptr ? List->Head->Next : nullptr; node != nullptr; node = next) {
        next = node->Next;
        VUD_LIST_NODE *after = node->Previous;
        while (after != nullptr && Order(after->Data, node->Data) != 1) {
            after = after->Previous;
        }
        if (after == node->Previous) {
            continue;
        }
        UnlinkNode(List, node);
        List->Count++;
        if (after == nullptr) {
            node->Next = List->Head;
            List->Head->Previous = node;
            List->Head = node;
        } else {
            node->Previous = after;
            node->Next = after->Next;
            after->Next->Previous = node;
            after->Next = node;
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudListFree(VUD_LIST *List)
{
    if (List == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // The tail is always in the list: no search from the head for each node.
    while (List->Tail != nullptr) {
        FreeNode(List, List->Tail);
    }
    VudListInitialize(List);
    return VUD_SUCCESS;
}
