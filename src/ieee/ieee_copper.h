// What the 10- and 40-gigabit test modes share of an external copper PHY:
// its vendor values, the clause-45 test registers, the 1000BASE-T,
// 10GBASE-T and 100BASE-TX test-mode values and the clearing of the test
// registers that every stop starts with.
#pragma once

#include <cstdint>

#include "ieee.h"

// The PHY vendor values: 0x03A1 and the maker's later PHYs (the LOM vendor
// value, ieee.h) keep their test register in MMD 29 register 0xC501, 0x00A1
// in MMD 30 register 0x13B.
#define IEEE_VENDOR_03A1 0x03A1u
#define IEEE_VENDOR_00A1 0x00A1u

// The clause-45 devices and registers.
#define IEEE_MMD_PMA 1u
#define IEEE_MMD_AN 7u
#define IEEE_MMD_VENDOR_29 29u
#define IEEE_MMD_VENDOR_30 30u
#define IEEE_REG_TEST_MODE_10GBASE_T 0x84u
#define IEEE_REG_VENDOR_TEST 0xC501u

#define IEEE_FIRST_10GBASE_T 20u
#define IEEE_10GBASE_T_GROUP 11u
#define IEEE_LAST_10GBASE_T 52u

// The waits before a test-mode write.
#define IEEE_TEST_MODE_WAIT_MS 250u

inline bool _IeeeIn(uint32_t Value, uint32_t First, uint32_t Last) { return Value >= First && Value <= Last; }

// Vendors 0x03A1 and the LOM vendor value: the test register of MMD 29.
bool _IeeeHasVendorTestRegister(uint16_t Vendor);
// The adapter's PHY vendor value (0 when it cannot be read).
uint16_t _IeeeGetPhyVendor(KEP_ADAPTER_HANDLE Handle);
// A read-modify-write of an MMD register: (value AND Keep) OR Set; the
// write's status.
KEP_STATUS _IeeeModifyMmd(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Keep, uint16_t Set);
// The test register with bits 15-13 cleared and the test mode of tests
// 16-19 set (test 15 leaves them clear).
uint16_t _IeeeGigabitTestBits(uint16_t Value, uint32_t TestNumber);
// The 10GBASE-T test-mode value of tests 20-52.
uint16_t _Ieee10GBaseTMode(uint32_t TestNumber);
// Bits 1-0 of the vendor test register for tests 10-14.
uint16_t _Ieee100BaseTxBits(uint32_t TestNumber);
// The stop of the vendor test register: MMD 29 register 0xC501 AND 0x1FFC,
// MMD 1 register 0x84 AND 0x03FF; the status of the second write.
KEP_STATUS _IeeeClearVendorTestModes(KEP_ADAPTER_HANDLE Handle);
