// The register script of an adapter node: a list of register reads,
// compares, writes and delays kept in the node, appended at the tail,
// parsed from a text file, executed head to tail and freed with the node's
// release.
#pragma once

#include <cstdint>
#include <cstdio>

#include "broxapi.h"

// One script line (32 bytes).
struct _BROX_REGISTER_SCRIPT_LINE {
    uint32_t Operation;   // BROX_SCRIPT_OP_...
    uint32_t MemoryKind;  // BROX_SCRIPT_MEMORY_...
    uint32_t Offset;
    uint32_t Value;
    uint32_t Mask;
    uint32_t LineNumber;
    BROX_REGISTER_SCRIPT_LINE *Next;
};
static_assert(sizeof(BROX_REGISTER_SCRIPT_LINE) == 32);

#define BROX_SCRIPT_OP_READ 1u
#define BROX_SCRIPT_OP_COMPARE 2u
#define BROX_SCRIPT_OP_WRITE 3u
#define BROX_SCRIPT_OP_DELAY 4u

#define BROX_SCRIPT_MEMORY_CSR 1u
#define BROX_SCRIPT_MEMORY_PHY 2u
#define BROX_SCRIPT_MEMORY_FIFO 3u
#define BROX_SCRIPT_MEMORY_EEPROM 4u
#define BROX_SCRIPT_MEMORY_FLASH 5u
#define BROX_SCRIPT_MEMORY_PCI 6u
#define BROX_SCRIPT_MEMORY_MSIX 7u

// The mask of a line that names none: the whole value.
#define BROX_SCRIPT_WHOLE_VALUE 0xFFFFFFFFu
// Characters read of one script line at most.
#define BROX_SCRIPT_LINE_LIMIT 255u

// Appends a line; KEP_STATUS_RESOURCE_ALLOCATION_FAILED when it cannot be
// allocated.
[[nodiscard]] KEP_STATUS _BroxAddRegisterScriptLine(BROX_ADAPTER_NODE *Node, uint32_t Operation, uint32_t MemoryKind,
                                      uint32_t Offset, uint32_t Value, uint32_t Mask, uint32_t LineNumber);
// Frees every line and empties the list; 0 (nothing for a null node).
[[nodiscard]] KEP_STATUS _BroxFreeRegisterScript(BROX_ADAPTER_NODE *Node);
// Reads the file to its end and appends one line per statement; on a bad
// statement BROX_STATUS_SCRIPT_SYNTAX_ERROR with its line number in
// *LineNumber (when given), the lines before it kept.
[[nodiscard]] KEP_STATUS _BroxParseRegisterScript(BROX_ADAPTER_NODE *Node, FILE *File, uint32_t *LineNumber);
// Runs the list; a failing compare ends it with
// BROX_STATUS_REGISTER_TEST_FAILED and its offset, value read and line.
[[nodiscard]] KEP_STATUS _BroxExecuteRegisterScript(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset,
                                                    uint32_t *ValueRead, uint32_t *FailingLine);
// Whether a and b agree in every masked bit below the width.
bool _BroxCompareMaskedBits(uint32_t A, uint32_t B, uint32_t Mask, uint32_t Width);
// The new value's bits where the mask is set, the old one's elsewhere, below
// the width.
uint32_t _BroxMergeMaskedBits(uint32_t Old, uint32_t New, uint32_t Mask, uint32_t Width);
