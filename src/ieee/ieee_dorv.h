// The 40-gigabit ports' test modes: the indirect register window of the
// SerDes (the Kolvey registers), the PHY debug mode, the lane link mode,
// the window's transmit patterns, the copper PHY modes and the stop.
#pragma once

#include "ieee.h"

// The window's address and data registers.
#define IEEE_KOLVEY_ADDRESS 0xA4038u
#define IEEE_KOLVEY_DATA 0xA403Cu

// Bits High..Low of the window register at Address (all 32 for a field of
// 32 bits or more), read back until the address register reads Address,
// at most 10 times; the last read's status.
KEP_STATUS _IeeeReadKolveyField(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t High, uint32_t Low,
                                uint32_t *Value);
// Writes Value into bits High..Low, keeping the others: 1 for an invalid
// handle, the read's status when the register cannot be read, 0xC86B7024
// when a window write fails.
KEP_STATUS _IeeeWriteKolveyField(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t High, uint32_t Low,
                                 uint32_t Value);
// On: the firmware manages the link again; off: the test drives it (debug
// mode on for every link).
KEP_STATUS _IeeeSetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool On);
// The lane register and the window blocks set for a link mode: 0 for mode
// 0 (nothing done), 0xC86A0003 for a mode without settings, else the lane
// register write's status.
KEP_STATUS _IeeeSetDorvLaneLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t LinkMode, uint32_t Lane);

KEP_STATUS _IeeeDorvSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeDorvStopTest(BROX_ADAPTER_NODE *Node);

// The port's PCI function: the three high bits of the location's
// device/function byte.
uint32_t _IeeeGetPciFunction(KEP_ADAPTER_HANDLE Handle);
