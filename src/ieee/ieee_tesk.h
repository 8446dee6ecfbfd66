// The 10-gigabit ports' test modes: SerDes patterns through the MAC and
// analog registers, 10GBASE-T, 1000BASE-T and 100BASE-TX modes of an
// external copper PHY through its MMD registers, the stop, and the test bits.
#pragma once

#include "ieee.h"

#include "ieee_copper.h"

KEP_STATUS _IeeeTeskSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS _IeeeTeskStopTest(BROX_ADAPTER_NODE *Node);

// MAC register 0x42B8 bits 25 to 28 as four flag bytes, read or set (a
// non-zero byte sets its bit): 0 on success, 0xC86A0003 off the
// 10-gigabit module, 1 for a null node or output.
KEP_STATUS _IeeeGetTeskTestBits(BROX_ADAPTER_NODE *Node, uint8_t *Bits);
KEP_STATUS _IeeeSetTeskTestBits(BROX_ADAPTER_NODE *Node, uint32_t Bits);
