// Low-power link-up of the server family: the kyt PHY's registers 25 and 16
// per state and smart-speed setting, and the Q64 PHY power management
// register in D0 and D3, including the advertised speeds that keep D3
// low-power link-up off.
#include <gtest/gtest.h>

#include <string>

#include "fumo_api.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_phy_fakes.h"
#include "olvi_register_model.h"

namespace {

using namespace fumo_q60_test;

constexpr uint32_t kPhpm = 0x0E14;

// Bit 1 of register 25 is the low-power state (0x0041 off, 0x0043 on) and bit 7 of register 16 is
// smart speed. Turning low power on clears smart speed whatever the setting. Turning it off sets
// or clears smart speed by the setting, and the default setting leaves register 16 unwritten.
TEST(FumoQ60Lplu, TheKytPhyTogglesD0LpluAndSmartSpeedInItsOwnRegisters)
{
    struct Case {
        const char *Name;
        bool Active;
        uint8_t SmartSpeed;
        uint16_t Reg25;
        uint16_t Reg16;
        bool Reg16Touched;
    };
    // Before: register 25 = 0x0041, register 16 = 0x0300 | (bit 7 per case).
    const Case cases[] = {
        {"on, default", true, FUMO_SMART_SPEED_DEFAULT, 0x0043, 0x0300, true},
        {"on, smart speed on", true, FUMO_SMART_SPEED_ON, 0x0043, 0x0300, true},
        {"off, smart speed on", false, FUMO_SMART_SPEED_ON, 0x0041, 0x0380, true},
        {"off, smart speed off", false, FUMO_SMART_SPEED_OFF, 0x0041, 0x0300, true},
        {"off, default keeps it", false, FUMO_SMART_SPEED_DEFAULT, 0x0041, 0x0380, false},
    };
    const uint16_t smartBits[] = {0x0000, 0x0080};
    for (const Case &c : cases) {
        // Both starting values of bit 7 are tried, so a row that must set or clear it is also run
        // with the bit already right.
        for (uint16_t smart : smartBits) {
            SCOPED_TRACE(std::string(c.Name) + (smart != 0 ? ", smart speed was on" : ", smart speed was off"));
            OlviRegisterModel model;
            fumo_hw &hw = model.Hw();
            InstallFakePhy(hw);
            hw.phy.smart_speed = c.SmartSpeed;
            // Register 25 starts in the state opposite to the one asked for, so the call has to
            // change it.
            g_fakePhy.At(0, 25) = static_cast<uint16_t>(c.Active ? 0x0041 : 0x0043);
            g_fakePhy.At(0, 16) = static_cast<uint16_t>(0x0300 | smart);
            ASSERT_EQ(FUMO_SUCCESS, fumo_set_d0_lplu_state_Q60(&hw, c.Active));
            EXPECT_EQ(c.Reg25, g_fakePhy.At(0, 25));
            const uint16_t expected16 = c.Reg16Touched ? c.Reg16 : static_cast<uint16_t>(0x0300 | smart);
            EXPECT_EQ(expected16, g_fakePhy.At(0, 16));
            const auto writes = g_fakePhy.Writes();
            // A touched register 16 must be written even if its value stays the same. Asserting
            // the count first also keeps writes[0] valid.
            ASSERT_EQ(c.Reg16Touched ? 2u : 1u, writes.size());
            EXPECT_EQ(25u, writes[0].Register) << "register 25 first";
            EXPECT_TRUE(model.Writes().empty()) << "no MAC register";
        }
    }
}

// Without a PHY read operation the call does nothing and reports success. With one, the first
// failing access ends it with that status.
TEST(FumoQ60Lplu, TheKytD0LpluWithoutAPhyReadOrWithAFailingAccessStops)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_d0_lplu_state_Q60(&hw, true)) << "no read operation";

    const uint32_t failing[] = {25, 16};
    for (uint32_t reg : failing) {
        SCOPED_TRACE(reg);
        InstallFakePhy(hw);
        // With low power going off, the default setting would skip register 16 and its failure
        // would never be met; an explicit setting makes sure it is reached.
        hw.phy.smart_speed = FUMO_SMART_SPEED_ON;
        g_fakePhy.FailRegister = reg;
        g_fakePhy.FailStatus = -7;
        EXPECT_EQ(-7, fumo_set_d0_lplu_state_Q60(&hw, false));
        // When register 16 fails, register 25 has already been written and is not put back, which
        // leaves one write.
        EXPECT_EQ(reg == 25 ? 0u : 1u, g_fakePhy.Writes().size());
    }
}

// In this register bit 0 is smart speed, bit 1 is D0 low power and bit 2 is D3 low power; bit 5
// must survive. D0 on turns 0x21 into 0x22, setting bit 1 and dropping bit 0. D3 off with smart
// speed on turns 0x06 into 0x03, leaving the D0 bit alone.
TEST(FumoQ60Lplu, TheQ64PowerManagementRegisterCarriesD0AndD3Lplu)
{
    using Set = int32_t (*)(fumo_hw *, bool);
    struct Case {
        const char *Name;
        Set Function;
        bool Active;
        uint8_t SmartSpeed;
        // Matters just for turning D3 low power on, which takes effect for 0x2F, 0x0F and 0x03 but
        // not for 0x0C or 0x20. Turning it off ignores this mask: the 0x0C row still goes from
        // 0x05 to 0x00.
        uint16_t Advertised;
        uint32_t Before;
        uint32_t After;
    };
    const Case cases[] = {
        {"D0 on", fumo_set_d0_lplu_state_Q64, true, FUMO_SMART_SPEED_ON, 0x2F, 0x00000021, 0x00000022},
        {"D0 off, smart speed on", fumo_set_d0_lplu_state_Q64, false, FUMO_SMART_SPEED_ON, 0x2F, 0x00000022, 0x00000021},
        {"D0 off, smart speed off", fumo_set_d0_lplu_state_Q64, false, FUMO_SMART_SPEED_OFF, 0x2F, 0x00000023, 0x00000020},
        {"D0 off, default keeps", fumo_set_d0_lplu_state_Q64, false, FUMO_SMART_SPEED_DEFAULT, 0x2F, 0x00000027, 0x00000025},
        {"D3 on, all speeds", fumo_set_d3_lplu_state_Q64, true, FUMO_SMART_SPEED_DEFAULT, 0x2F, 0x00000001, 0x00000004},
        {"D3 on, 10/100", fumo_set_d3_lplu_state_Q64, true, FUMO_SMART_SPEED_DEFAULT, 0x0F, 0x00000021, 0x00000024},
        {"D3 on, 10 only", fumo_set_d3_lplu_state_Q64, true, FUMO_SMART_SPEED_DEFAULT, 0x03, 0x00000001, 0x00000004},
        {"D3 on, 100 only is unchanged", fumo_set_d3_lplu_state_Q64, true, FUMO_SMART_SPEED_DEFAULT, 0x0C, 0x00000001, 0x00000001},
        {"D3 on, 1000 only is unchanged", fumo_set_d3_lplu_state_Q64, true, FUMO_SMART_SPEED_DEFAULT, 0x20, 0x00000003, 0x00000003},
        {"D3 off, smart speed on", fumo_set_d3_lplu_state_Q64, false, FUMO_SMART_SPEED_ON, 0x2F, 0x00000006, 0x00000003},
        {"D3 off, smart speed off", fumo_set_d3_lplu_state_Q64, false, FUMO_SMART_SPEED_OFF, 0x0C, 0x00000005, 0x00000000},
        {"D3 off, default keeps", fumo_set_d3_lplu_state_Q64, false, FUMO_SMART_SPEED_DEFAULT, 0x2F, 0x00000007, 0x00000003},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        hw.phy.smart_speed = c.SmartSpeed;
        hw.phy.autoneg_advertised = c.Advertised;
        model.Register(kPhpm) = c.Before;
        EXPECT_EQ(FUMO_SUCCESS, c.Function(&hw, c.Active));
        // This holds for the unchanged rows too, where the old value is written back as it was.
        ASSERT_EQ(1u, model.Writes().size()) << "the register is always written back";
        EXPECT_EQ(kPhpm, model.Writes()[0].first);
        EXPECT_EQ(c.After, model.Register(kPhpm));
    }
}

} // namespace
