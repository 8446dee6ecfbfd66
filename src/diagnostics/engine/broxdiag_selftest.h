// The generic hardware self-tests that need no link and no packets:
// pattern tests over blocks of MAC registers and over the packet FIFO,
// table-driven MAC and PHY register tests, and the EEPROM checksum test.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// One row of a register table (28 bytes), updated in place by the test.
typedef struct {
    uint32_t Address;       // MAC: register offset; PHY: page in bits 16-31, register in bits 0-15
    uint32_t Mask;
    uint32_t ExpectedValue; // PHY: low 16 bits
    uint32_t Value;         // MAC: the value read; PHY: the initial value saved before the write
    uint32_t WriteMask;     // MAC: write mask; PHY: the write value (low 16 bits)
    uint32_t WriteValue;    // MAC: write value, 0 meaning the mask is written; unused by the PHY test
    uint16_t DelayMicroseconds;
    uint8_t Write;
    uint8_t Passed;
} BROX_REGISTER_TEST_ENTRY;
static_assert(sizeof(BROX_REGISTER_TEST_ENTRY) == 28);

// The five patterns of the pattern tests, in order; the third is drawn at
// random each time its turn comes.
#define BROX_PATTERN_COUNT 5u
#define BROX_PATTERN_RANDOM_INDEX 2u
// The register pattern test's passes (ten cycles of the five patterns).
#define BROX_REGISTER_PATTERN_PASSES 50u

// A random pattern: two values of the generator scaled to 16 bits each.
uint32_t _BroxRandomPattern(void);
// The pattern of a pass (the random one given).
uint32_t _BroxPatternOf(uint32_t Index, uint32_t RandomPattern);

uint32_t _BroxBlockMemoryTest(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t StartValue, uint32_t PatternMask,
                              uint32_t Count, uint32_t Stride, const int32_t *StopFlag);
uint32_t _BroxRegisterPatternTest(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t PatternMask, uint32_t ValueMask,
                                  uint32_t Count, const int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxFifoPatternTest(BROX_ADAPTER_NODE *Node, uint32_t DwordCount, const int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestFifo(BROX_ADAPTER_NODE *Node, const int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxRegisterTableTest(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Table,
                                                uint32_t Rows, const int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxPhyRegisterTableTest(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Table,
                                                   uint32_t Rows, const int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestEeprom(BROX_ADAPTER_NODE *Node, uint32_t ChecksumWord);
// The EEPROM write test of the 1- and 10-gigabit families: logs Entering
// (category 0x110000), writes 0xDEAD to the PXE word 0x30, updates the
// checksum, waits 100 ms and reads it back, then puts the saved value back
// the same way; a mismatch logs under FailureCategory and gives 0xC86B8006.
[[nodiscard]] KEP_STATUS _BroxTestEepromWordWrite(BROX_ADAPTER_NODE *Node, const char *Entering,
                                                  uint32_t FailureCategory);
