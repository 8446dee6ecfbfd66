// Helpers the adapter list's own files share.
#pragma once

#include <memory>

#include "broxapi.h"
#include "kepos.h"

// A zero-filled node image, freed with the access layer's allocator.
struct BroxNodeImageDeleter {
    void operator()(BROX_ADAPTER_NODE *Node) const { KEP_FREE(Node); }
};
using BroxNodeImage = std::unique_ptr<BROX_ADAPTER_NODE, BroxNodeImageDeleter>;

inline BroxNodeImage _BroxAllocateNodeImage(void)
{
    return BroxNodeImage(static_cast<BROX_ADAPTER_NODE *>(KEP_ALLOCATE(sizeof(BROX_ADAPTER_NODE))));
}

// Releases the image's adapter when the image was opened.
void _BroxReleaseImageIfOpen(BROX_ADAPTER_NODE *Image);

// Appends a copy of the image; an opened image that cannot be listed is
// released so that its adapter is not left open without a node.
BROX_ADAPTER_NODE *_BroxListNodeImage(BROX_ADAPTER_LIST *List, BROX_ADAPTER_NODE *Image);
