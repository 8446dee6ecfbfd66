// The 40-gigabit self-tests: the register tests (through the register
// window, the firmware's debug commands and the PHY's registers), the
// MSI and MSI-X interrupt tests, the FIFO backpressure test, the EEPROM
// and Shadow RAM tests and the admin queue test.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 24.
KEP_STATUS _BroxDorvTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord, int32_t *StopFlag);
KEP_STATUS _BroxDorvTestRegistersViaAq(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxDorvTestPhyRegisters(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// Slot 25.
KEP_STATUS _BroxDorvTestAdapterInterrupt(BROX_ADAPTER_NODE *Node);
// Slot 88: 0xC86A2026 once its table could be saved.
KEP_STATUS _BroxDorvTestAdapterMsiXInterrupts(BROX_ADAPTER_NODE *Node);
// Slot 26 (25-gigabit boards).
KEP_STATUS _BroxDorvTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// Not installed in the hook table: the admin queue's own test.
KEP_STATUS _BroxDorvTestAdminQueue(BROX_ADAPTER_NODE *Node);
// Not installed in the hook table: the NVM autoload check. A global reset
// (type 5), then the global reset's autoload module against the registers;
// the check of one reset type's module (5 global: Shadow RAM word 0x3B, 6
// core: word 0x3C; any other type 1); the check of the module whose pointer
// is at a Shadow RAM word (1 for an invalid handle). 0 while fewer than 25
// registers differ, else 0xC86B8032 (also for a module that cannot be read).
KEP_STATUS _BroxDorvTestResetAndCheckNvmAutoLoad(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _BroxDorvVerifyNvmAutoLoad(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType);
KEP_STATUS _BroxDorvVerifyNvmAutoLoadModule(KEP_ADAPTER_HANDLE Handle, uint32_t PointerWord);
// Slot 36.
KEP_STATUS _BroxDorvTestEeprom(BROX_ADAPTER_NODE *Node);
// Slot 101: two Shadow RAM commits, each moving the valid flash bank;
// 0 or 0xC86B8015.
KEP_STATUS _BroxDorvTestShadowRam(BROX_ADAPTER_NODE *Node);
