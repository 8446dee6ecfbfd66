// The register script of an adapter node: a list of register accesses kept
// in the node, appended at the tail and freed with the node's release.
#pragma once

#include <cstdint>

#include "broxapi.h"

// One script line (32 bytes).
struct _BROX_REGISTER_SCRIPT_LINE {
    uint32_t Operation;   // 1 read, 2 compare, 3 write, 4 delay
    uint32_t MemoryKind;  // 1 csr, 2 phy, 3 fifo, 4 eeprom, 5 flash, 6 pci, 7 msix
    uint32_t Offset;
    uint32_t Value;
    uint32_t Mask;
    uint32_t LineNumber;
    BROX_REGISTER_SCRIPT_LINE *Next;
};
static_assert(sizeof(BROX_REGISTER_SCRIPT_LINE) == 32);

// Appends a line; KEP_STATUS_RESOURCE_ALLOCATION_FAILED when it cannot be
// allocated.
[[nodiscard]] KEP_STATUS _BroxAddRegisterScriptLine(BROX_ADAPTER_NODE *Node, uint32_t Operation, uint32_t MemoryKind,
                                      uint32_t Offset, uint32_t Value, uint32_t Mask, uint32_t LineNumber);
// Frees every line and empties the list; 0 (nothing for a null node).
[[nodiscard]] KEP_STATUS _BroxFreeRegisterScript(BROX_ADAPTER_NODE *Node);
