// The 10-gigabit family's hardware self-tests: the register scripts of the
// three MAC generations, the interrupt and MSI-X tests, the packet-buffer
// tests (FIFO, memory shorts, ECC), and the EEPROM, Shadow RAM and NVM
// autoload checks.
#pragma once

#include "broxapi.h"

// Slot 24: the register script of a generation; the failing offset goes to
// *FailingOffset.
KEP_STATUS _BroxTeskTestRegistersGen1(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, int32_t *StopFlag);
KEP_STATUS _BroxTeskTestRegistersGen2(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, int32_t *StopFlag);
KEP_STATUS _BroxTeskTestRegistersGen3(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, int32_t *StopFlag);

// Slots 25 and 88: the MSI test of the interrupt causes and the MSI-X test
// of the vectors.
KEP_STATUS _BroxTeskTestInterrupts(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxTeskTestAdapterMsiXInterrupts(BROX_ADAPTER_NODE *Node);

// Slots 26, 94 and 95.
KEP_STATUS _BroxTeskTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS _BroxTeskTestMemoryShorts(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord);
KEP_STATUS _BroxTeskTestEcc(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord);

// Slots 36, 101 and 76, and the EEPROM write check the EEPROM test runs on
// a Shadow RAM kept in flash.
KEP_STATUS _BroxTeskTestEeprom(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxTeskTestEepromWrite(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxTeskTestShadowRam(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxTeskTestAutoload(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// Slot 36 of the J63: the firmware's check of the Shadow RAM checksum.
KEP_STATUS _BroxJ63TestEeprom(BROX_ADAPTER_NODE *Node);
// Slot 75 of the J63: the fuse and flash-mode check of its flash security.
KEP_STATUS _BroxJ63TestFlashSecurity(BROX_ADAPTER_NODE *Node);
