// Reset-flag words, the HICR register table and the reset-type check of a
// configuration entry on the adapters of a simulated host.
#include <gtest/gtest.h>

#include <cstring>

#include "devicemodel_fixture.h"
#include "vud_device_facts.h"
#include "vud_device_list.h"
#include "vud_family_device_rules.h"
#include "vud_reset.h"
#include "vud_test_support.h"

namespace {

TEST(ResetFlags, AnyOfTheBits)
{
    EXPECT_TRUE(VudIsResetFlagSet(VUD_RESET_FLAG_HICR | VUD_RESET_FLAG_REBOOT, VUD_RESET_FLAG_REBOOT));
    EXPECT_TRUE(VudIsResetFlagSet(VUD_RESET_FLAG_PHY, VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_POWER));
    EXPECT_FALSE(VudIsResetFlagSet(VUD_RESET_FLAG_BMC, VUD_RESET_FLAG_HICR));
    EXPECT_FALSE(VudIsResetFlagSet(0, 0xFFFFFFFF));
}

TEST(ResetFlags, HicrRegisterTable)
{
    uint32_t rows = 0;
    _VudVisitFamilyDeviceRules(
        [](const VUD_FAMILY_DEVICE_RULES *Rules, void *Context) {
            for (uint32_t i = 0; i < Rules->HicrRegisterCount; i++) {
                EXPECT_EQ(&Rules->HicrRegisters[i], _VudGetHicrRegisters(Rules->HicrRegisters[i].MacType));
            }
            *static_cast<uint32_t *>(Context) += Rules->HicrRegisterCount;
            return false;
        },
        &rows);
    EXPECT_EQ(7u, rows);
    const VUD_HICR_REGISTERS *gigabit = _VudGetHicrRegisters(66);
    ASSERT_NE(gigabit, nullptr);
    EXPECT_EQ(0x5B54u, gigabit->StatusRegister);
    EXPECT_EQ(0x8F00u, gigabit->ControlRegister);
    EXPECT_EQ(0u, gigabit->CounterRegister);
    const VUD_HICR_REGISTERS *tenGigabit = _VudGetHicrRegisters(0x30004);
    ASSERT_NE(tenGigabit, nullptr);
    EXPECT_EQ(0x10148u, tenGigabit->StatusRegister);
    EXPECT_EQ(0x15F40u, tenGigabit->CounterRegister);
    for (uint64_t other : {0ull, 65ull, 0x30001ull, 0x50001ull, 0x70001ull}) {
        EXPECT_EQ(nullptr, _VudGetHicrRegisters(other)) << other;
    }
}

class ResetTypeTest : public DeviceHostTest {
protected:
    ResetTypeTest() : DeviceHostTest(kFamilyHost) {}
};

// Devices in list order: 40-gigabit, 100-gigabit, 1-gigabit, 10-gigabit.
TEST_F(ResetTypeTest, HicrOnlyOnAdaptersOfTheTable)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    VUD_CONFIG_DEVICE entry;
    std::memset(&entry, 0, sizeof(entry));
    for (uint32_t index = 0; index < 4; index++) {
        VUD_DEVICE *device = Device(index);
        bool inTable = _VudGetHicrRegisters(_VudDeviceMacType(device)) != nullptr;
        char branding[256] = "";
        _VudDeviceBrandingName(device, nullptr, branding, sizeof(branding));
        struct Case {
            uint32_t ResetType;
            uint32_t Expected;
        } cases[] = {
            {0, 0},
            {VUD_CONFIG_RESET_PHY | VUD_CONFIG_RESET_REBOOT, 0},
            {VUD_CONFIG_RESET_HICR, inTable ? 0u : 2u},
            {VUD_CONFIG_RESET_HICR | VUD_CONFIG_RESET_POWER, inTable ? 0u : 2u},
        };
        for (const Case &c : cases) {
            vudtest::LogCapture log;
            entry.ResetType = c.ResetType;
            EXPECT_EQ(c.Expected, _VudValidateResetType(device, &entry)) << index << " " << c.ResetType;
            std::string message = std::string("Error:   HICR reset not supported for the adapter '") + branding + "'.\n";
            EXPECT_EQ(c.Expected == 2 ? message : std::string(), log.Text()) << index;
        }
    }
    // The 1-gigabit adapter (0x1EB0) is not of the table; the 10-gigabit one
    // (0x10FB) is.
    EXPECT_EQ(nullptr, _VudGetHicrRegisters(_VudDeviceMacType(Device(0))));
    EXPECT_NE(nullptr, _VudGetHicrRegisters(_VudDeviceMacType(Device(3))));
    EXPECT_EQ(101u, _VudValidateResetType(nullptr, &entry));
    EXPECT_EQ(101u, _VudValidateResetType(Device(0), nullptr));
}

}  // namespace
