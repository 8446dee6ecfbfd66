// The 10-gigabit ports' test modes: SerDes patterns through the MAC and
// analog registers, 10GBASE-T, 1000BASE-T and 100BASE-TX modes of an
// external copper PHY through its MMD registers, the stop, and the test bits.
#pragma once

#include "ieee.h"

// The PHY vendor values of the 10-gigabit routines: 0x03A1 and the maker's
// later PHYs (the LOM vendor value) keep their test register in MMD 29
// register 0xC501, 0x00A1 in MMD 30 register 0x13B.
#define IEEE_VENDOR_03A1 0x03A1u
#define IEEE_VENDOR_LOM 0x04B1u
#define IEEE_VENDOR_00A1 0x00A1u

KEP_STATUS _IeeeTeskSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeTeskStopTest(BROX_ADAPTER_NODE *Node);

// MAC register 0x42B8 bits 25 to 28 as four flag bytes, read or set (a
// non-zero byte sets its bit): 0 on success, 0xC86A0003 off the
// 10-gigabit module, 1 for a null node or output.
KEP_STATUS _IeeeGetTeskTestBits(BROX_ADAPTER_NODE *Node, uint8_t *Bits);
KEP_STATUS _IeeeSetTeskTestBits(BROX_ADAPTER_NODE *Node, uint32_t Bits);
