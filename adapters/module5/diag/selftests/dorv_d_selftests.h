// The 40-gigabit self-tests: the register tests (through the register
// window, the firmware's debug commands and the PHY's registers), the
// interrupt tests, the EEPROM and shadow RAM tests.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 24.
KEP_STATUS _BroxDorvTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord, int32_t *StopFlag);
KEP_STATUS _BroxDorvTestRegistersViaAq(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxDorvTestPhyRegisters(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// Slot 25.
KEP_STATUS _BroxDorvTestAdapterInterrupt(BROX_ADAPTER_NODE *Node);
// Slot 36.
KEP_STATUS _BroxDorvTestEeprom(BROX_ADAPTER_NODE *Node);
// Slot 101.
KEP_STATUS _BroxDorvTestShadowRam(BROX_ADAPTER_NODE *Node);
