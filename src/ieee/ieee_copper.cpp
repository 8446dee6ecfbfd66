// The copper PHY test-mode values and registers the 10- and 40-gigabit
// test modes share.
#include "ieee_copper.h"

#include "kepregister.h"

namespace {
// 10GBASE-T test-mode values by (test - 20) mod 11: clause 55 test modes
// 1-7 with the transmitter test frequencies of test mode 4.
constexpr uint16_t k10GBaseTModes[IEEE_10GBASE_T_GROUP] = {0x2000, 0x4000, 0x6000, 0x8400, 0x8800, 0x9000,
                                                           0x9400, 0x9800, 0xA000, 0xC000, 0xE000};
// 1000BASE-T test-mode bits 15-13 of tests 16 to 19.
constexpr uint16_t kGigabitKeep = 0x1FFF;
constexpr uint16_t kGigabitModes[] = {0x2000, 0x4000, 0x6000, 0x8000};
constexpr uint16_t kVendorTestKeep = 0x1FFC;
constexpr uint16_t k10GBaseTKeep = 0x03FF;
} // namespace

bool _IeeeHasVendorTestRegister(uint16_t Vendor) { return Vendor == IEEE_VENDOR_03A1 || Vendor == IEEE_VENDOR_LOM; }

uint16_t _IeeeGetPhyVendor(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t vendor = 0;
    (void)KepGetPhyVendorId(Handle, &vendor);
    return vendor;
}

KEP_STATUS _IeeeModifyMmd(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Keep, uint16_t Set)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(Handle, Device, Register, &value);
    return KepWritePhyRegister16Ex(Handle, Device, Register, static_cast<uint16_t>((value & Keep) | Set));
}

uint16_t _IeeeGigabitTestBits(uint16_t Value, uint32_t TestNumber)
{
    Value = static_cast<uint16_t>(Value & kGigabitKeep);
    if (_IeeeIn(TestNumber, IEEE_1000BASE_T_NORMAL + 1, IEEE_LAST_1000BASE_T)) {
        Value = static_cast<uint16_t>(Value | kGigabitModes[TestNumber - IEEE_1000BASE_T_NORMAL - 1]);
    }
    return Value;
}

uint16_t _Ieee10GBaseTMode(uint32_t TestNumber)
{
    return k10GBaseTModes[(TestNumber - IEEE_FIRST_10GBASE_T) % IEEE_10GBASE_T_GROUP];
}

uint16_t _Ieee100BaseTxBits(uint32_t TestNumber)
{
    switch (TestNumber) {
    case 10: return 3;
    case 11:
    case 13: return 1;
    case 12: return 2;
    default: return 0;
    }
}

KEP_STATUS _IeeeClearVendorTestModes(KEP_ADAPTER_HANDLE Handle)
{
    (void)_IeeeModifyMmd(Handle, IEEE_MMD_VENDOR_29, IEEE_REG_VENDOR_TEST, kVendorTestKeep, 0);
    return _IeeeModifyMmd(Handle, IEEE_MMD_PMA, IEEE_REG_TEST_MODE_10GBASE_T, k10GBaseTKeep, 0);
}
