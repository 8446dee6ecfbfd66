// The adapter list itself: appending node copies, the PCI-order sort, access
// by index and handle, and the release of a whole list.
#include <cstring>

#include "broxapi.h"
#include "broxapi_i.h"
#include "kepos_memory.h"
#include "kepusercontext.h"

BROX_ADAPTER_NODE *_BroxAppendAdapterNode(BROX_ADAPTER_LIST *List, const BROX_ADAPTER_NODE *Image)
{
    if (List == nullptr || Image == nullptr) {
        return nullptr;
    }
    auto *node = static_cast<BROX_ADAPTER_NODE *>(KEP_ALLOCATE(sizeof(BROX_ADAPTER_NODE)));
    if (node == nullptr) {
        return nullptr;
    }
    std::memcpy(node, Image, sizeof(BROX_ADAPTER_NODE));
    node->Next = nullptr;
    // An image opened before it was added: the listed copy becomes the node
    // the access layer keeps as the adapter's user context.
    if (node->AdapterHandle != nullptr) {
        KepSetUserContext(node->AdapterHandle, node);
    }
    if (*List == nullptr) {
        *List = node;
    } else {
        BROX_ADAPTER_NODE *last = *List;
        while (last->Next != nullptr) {
            last = last->Next;
        }
        last->Next = node;
    }
    return node;
}

void _BroxReleaseImageIfOpen(BROX_ADAPTER_NODE *Image)
{
    if (Image->AdapterHandle != nullptr) {
        (void)BroxReleaseAdapter(Image);
    }
}

BROX_ADAPTER_NODE *_BroxListNodeImage(BROX_ADAPTER_LIST *List, BROX_ADAPTER_NODE *Image)
{
    BROX_ADAPTER_NODE *listed = _BroxAppendAdapterNode(List, Image);
    if (listed == nullptr) {
        _BroxReleaseImageIfOpen(Image);
    }
    return listed;
}

uint32_t _BroxCompareAdapterLocations(const BROX_ADAPTER_NODE *First, const BROX_ADAPTER_NODE *Second)
{
    const KEP_DEVICE_LOCATION *a = &First->DeviceLocation;
    const KEP_DEVICE_LOCATION *b = &Second->DeviceLocation;
    const uint32_t keysA[] = {a->Segment, a->Bus, KepLocationDevice(a), KepLocationFunction(a)};
    const uint32_t keysB[] = {b->Segment, b->Bus, KepLocationDevice(b), KepLocationFunction(b)};
    for (size_t i = 0; i < sizeof(keysA) / sizeof(keysA[0]); i++) {
        if (keysA[i] < keysB[i]) {
            return 1;
        }
        if (keysA[i] > keysB[i]) {
            return 2;
        }
    }
    return 0;
}

void _BroxSortAdapterList(BROX_ADAPTER_LIST *List)
{
    if (List == nullptr || *List == nullptr) {
        return;
    }
    // The sorted front part grows node by node; each further node moves in
    // front of the first sorted node that is higher than it, so nodes with
    // equal locations keep their scan order.
    BROX_ADAPTER_NODE *sortedTail = *List;
    while (sortedTail->Next != nullptr) {
        BROX_ADAPTER_NODE *node = sortedTail->Next;
        BROX_ADAPTER_NODE *previous = nullptr;
        BROX_ADAPTER_NODE *higher = *List;
        while (higher != node && _BroxCompareAdapterLocations(node, higher) != 1) {
            previous = higher;
            higher = higher->Next;
        }
        if (higher == node) {
            sortedTail = node;
            continue;
        }
        sortedTail->Next = node->Next;
        node->Next = higher;
        if (previous == nullptr) {
            *List = node;
        } else {
            previous->Next = node;
        }
    }
}

BROX_ADAPTER_NODE *BroxGetNthAdapter(BROX_ADAPTER_LIST List, int32_t N)
{
    if (N < 0) {
        return nullptr;
    }
    BROX_ADAPTER_NODE *node = List;
    for (int32_t i = 0; node != nullptr && i < N; i++) {
        node = node->Next;
    }
    return node;
}

uint32_t BroxGetAdapterCount(BROX_ADAPTER_LIST List)
{
    uint32_t count = 0;
    for (BROX_ADAPTER_NODE *node = List; node != nullptr; node = node->Next) {
        count++;
    }
    return count;
}

void BroxFreeAdapterList(BROX_ADAPTER_LIST *List)
{
    if (List == nullptr) {
        return;
    }
    BROX_ADAPTER_NODE *node = *List;
    while (node != nullptr) {
        BROX_ADAPTER_NODE *next = node->Next;
        if (node->AdapterHandle != nullptr) {
            (void)BroxReleaseAdapter(node);
        }
        KEP_FREE(node);
        node = next;
    }
    *List = nullptr;
}

BROX_ADAPTER_NODE *BroxFindAdapterByHandle(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_LIST List)
{
    for (BROX_ADAPTER_NODE *node = List; node != nullptr; node = node->Next) {
        if (node->AdapterHandle == Handle) {
            return node;
        }
    }
    return nullptr;
}
