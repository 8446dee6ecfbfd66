// Helpers the adapter list's own files share.
#pragma once

#include <cstdint>
#include <memory>

#include "broxapi.h"
#include "kepos_memory.h"

// A zero-filled node image, freed with the access layer's allocator.
struct BroxNodeImageDeleter {
    void operator()(BROX_ADAPTER_NODE *Node) const { KEP_FREE(Node); }
};
using BroxNodeImage = std::unique_ptr<BROX_ADAPTER_NODE, BroxNodeImageDeleter>;

inline BroxNodeImage _BroxAllocateNodeImage(void)
{
    return BroxNodeImage(static_cast<BROX_ADAPTER_NODE *>(KEP_ALLOCATE(sizeof(BROX_ADAPTER_NODE))));
}

// Count zero-filled locations; null when they cannot be allocated (also
// when their size does not fit the allocator's 32-bit size).
inline KEP_DEVICE_LOCATION *_BroxAllocateLocations(uint32_t Count)
{
    if (Count > UINT32_MAX / sizeof(KEP_DEVICE_LOCATION)) {
        return nullptr;
    }
    return static_cast<KEP_DEVICE_LOCATION *>(KEP_ALLOCATE(Count * sizeof(KEP_DEVICE_LOCATION)));
}

// Releases the image's adapter when the image was opened.
void _BroxReleaseImageIfOpen(BROX_ADAPTER_NODE *Image);

// Appends a copy of the image; an opened image that cannot be listed is
// released so that its adapter is not left open without a node.
BROX_ADAPTER_NODE *_BroxListNodeImage(BROX_ADAPTER_LIST *List, BROX_ADAPTER_NODE *Image);
