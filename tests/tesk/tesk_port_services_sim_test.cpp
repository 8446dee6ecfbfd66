// The port services on simulated 10-gigabit adapters: link state and speed
// decoded from LINKS on each generation, LINKS as the host description sets
// it, the module presence check of fiber boards, the LED register effects,
// and the storage identity words read from the NVM.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim_control.h"
#include "tesk_api.h"
#include "tesk_port_services.h"
#include "tesk_port_sim_host.h"

namespace {

constexpr uint32_t kAutoc = 0x042A0u;

// A link-control reader and writer over AUTOC, as the generations that
// keep it to themselves provide.
int32_t ReadAutoc(tesk_hw *hw, bool *locked, uint32_t *value)
{
    *locked = false;
    *value = tesk_read_reg(hw, kAutoc);
    return TESK_SUCCESS;
}
int32_t WriteAutoc(tesk_hw *hw, uint32_t value, bool) { return tesk_write_reg(hw, kAutoc, value), TESK_SUCCESS; }

class TeskPortServicesTest : public TeskPortSimTest {
protected:
    void SetLinks(uint8_t Bus, uint32_t Value) { ASSERT_TRUE(SimDeviceStoreRegister(Device(Bus), TESK_LINKS, Value)); }
};

TEST_F(TeskPortServicesTest, LinksDecodingByGeneration)
{
    const struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Links;
        bool Up;
        uint32_t Speed;
    } cases[] = {
        {"J23 10G with the alternate bit", kBusJ23, 0x78000000u, true, TESK_LINK_SPEED_10GB_FULL},
        {"J47 2.5G", kBusJ47, 0x78000000u, true, TESK_LINK_SPEED_2_5GB_FULL},
        {"J47EM_x 2.5G", kBusJ47EmX, 0x78000000u, true, TESK_LINK_SPEED_2_5GB_FULL},
        {"J46 10G", kBusJ46, 0x70000000u, true, TESK_LINK_SPEED_10GB_FULL},
        {"J46 1G", kBusJ46, 0x60000000u, true, TESK_LINK_SPEED_1GB_FULL},
        {"J46 100M with the alternate bit", kBusJ46, 0x58000000u, true, TESK_LINK_SPEED_100_FULL},
        {"J47 5G", kBusJ47, 0x58000000u, true, TESK_LINK_SPEED_5GB_FULL},
        {"J63 5G", kBusJ63, 0x58000000u, true, TESK_LINK_SPEED_5GB_FULL},
        {"J47EM_x 100M with the alternate bit", kBusJ47EmX, 0x58000000u, true, TESK_LINK_SPEED_100_FULL},
        {"J47 other speed", kBusJ47, 0x40000000u, true, TESK_LINK_SPEED_UNKNOWN},
        {"copper J47EM_a 10M", kBusJ47EmA, 0x40000000u, true, TESK_LINK_SPEED_10_FULL},
        {"down keeps the speed bits", kBusJ46, 0x20000000u, false, TESK_LINK_SPEED_1GB_FULL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        tesk_hw *hw = Open(c.Bus);
        ASSERT_NE(nullptr, hw);
        SetLinks(c.Bus, c.Links);
        uint32_t speed = 0xEEEEu;
        bool up = !c.Up;
        ASSERT_EQ(TESK_SUCCESS, tesk_check_mac_link_generic(hw, &speed, &up, false));
        EXPECT_EQ(c.Up, up);
        EXPECT_EQ(c.Speed, speed);
    }
}

TEST_F(TeskPortServicesTest, LinksFollowsTheHostDescriptionAndAWaitPollsIt)
{
    const struct {
        uint8_t Bus;
        bool Up;
        uint32_t Speed;
    } cases[] = {{kBusJ47, true, TESK_LINK_SPEED_10GB_FULL}, {kBusSlow, true, TESK_LINK_SPEED_2_5GB_FULL},
                 {kBusDown, false, TESK_LINK_SPEED_UNKNOWN}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int{c.Bus});
        tesk_hw *hw = Open(c.Bus);
        ASSERT_NE(nullptr, hw);
        uint32_t speed = 0;
        bool up = false;
        // The dispatch reaches the generic check through J47's table.
        ASSERT_EQ(TESK_SUCCESS, tesk_check_link(hw, &speed, &up, false));
        EXPECT_EQ(c.Up, up);
        EXPECT_EQ(c.Speed, speed);
        // The host cannot write LINKS.
        tesk_write_reg(hw, TESK_LINKS, 0x70000000u);
        ASSERT_EQ(TESK_SUCCESS, tesk_check_link(hw, &speed, &up, false));
        EXPECT_EQ(c.Up, up);
    }
    // A wait on a link that stays down polls every 100 ms, max_link_up_polls times.
    tesk_hw *hw = Open(kBusDown);
    ASSERT_NE(nullptr, hw);
    hw->mac.max_link_up_polls = 7;
    const uint64_t before = SimClockNow();
    uint32_t speed = 0;
    bool up = true;
    ASSERT_EQ(TESK_SUCCESS, tesk_check_link(hw, &speed, &up, true));
    EXPECT_FALSE(up);
    EXPECT_EQ(700u, (SimClockNow() - before) / 1000000u); // ms
    // With no polls the link output is left as it was.
    hw->mac.max_link_up_polls = 0;
    up = true;
    ASSERT_EQ(TESK_SUCCESS, tesk_check_link(hw, &speed, &up, true));
    EXPECT_TRUE(up);
}

TEST_F(TeskPortServicesTest, FiberWithoutModuleHasNoLink)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    hw->phy.media_type = TESK_MEDIA_TYPE_FIBER;
    hw->mac.module_presence_check = true;
    const struct {
        const char *What;
        uint32_t Esdp;
        bool Up;
        uint32_t Speed;
    } cases[] = {{"no module", 0x0u, false, TESK_LINK_SPEED_UNKNOWN},
                 {"module present", TESK_ESDP_SDP2, true, TESK_LINK_SPEED_10GB_FULL}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        tesk_write_reg(hw, TESK_ESDP, c.Esdp);
        uint32_t speed = 0xEEEEu;
        bool up = !c.Up;
        ASSERT_EQ(TESK_SUCCESS, tesk_check_link(hw, &speed, &up, false));
        EXPECT_EQ(c.Up, up);
        EXPECT_EQ(c.Speed, speed);
    }
}

TEST_F(TeskPortServicesTest, LedRegisterEffects)
{
    tesk_hw *hw = Open(kBusJ23);
    ASSERT_NE(nullptr, hw);
    const uint32_t start = 0x04040404u;
    tesk_write_reg(hw, TESK_LEDCTL, start);
    ASSERT_EQ(TESK_SUCCESS, tesk_led_on(hw, 1));
    EXPECT_EQ(0x04040E04u, tesk_read_reg(hw, TESK_LEDCTL));
    ASSERT_EQ(TESK_SUCCESS, tesk_led_off(hw, 3));
    EXPECT_EQ(0x0F040E04u, tesk_read_reg(hw, TESK_LEDCTL));
    // An LED that does not exist touches nothing.
    EXPECT_EQ(TESK_ERR_PARAM, tesk_led_on(hw, 4));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_blink_led_start(hw, 4));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_blink_led_stop(hw, 4));
    EXPECT_EQ(0x0F040E04u, tesk_read_reg(hw, TESK_LEDCTL));

    // Blinking with the link up: the mode is cleared and the blink bit set.
    tesk_write_reg(hw, TESK_LEDCTL, start);
    ASSERT_EQ(TESK_SUCCESS, tesk_blink_led_start(hw, 2));
    EXPECT_EQ(0x04800404u, tesk_read_reg(hw, TESK_LEDCTL));
    // Without a link the generation's link control must force it up first;
    // a generation without one blinks nothing.
    SetLinks(kBusJ23, 0);
    hw->mac.ops.read_link_control = nullptr;
    hw->mac.ops.write_link_control = nullptr;
    tesk_write_reg(hw, TESK_LEDCTL, start);
    EXPECT_EQ(TESK_NOT_IMPLEMENTED, tesk_blink_led_start(hw, 2));
    EXPECT_EQ(start, tesk_read_reg(hw, TESK_LEDCTL));
    hw->mac.ops.read_link_control = ReadAutoc;
    hw->mac.ops.write_link_control = WriteAutoc;
    tesk_write_reg(hw, kAutoc, 0x20000000u);
    const uint64_t before = SimClockNow();
    ASSERT_EQ(TESK_SUCCESS, tesk_blink_led_start(hw, 2));
    EXPECT_EQ(0x20001001u, tesk_read_reg(hw, kAutoc)); // force link up, restart
    EXPECT_EQ(0x04800404u, tesk_read_reg(hw, TESK_LEDCTL));
    EXPECT_EQ(10u, (SimClockNow() - before) / 1000000u); // ms
    // Stopping gives the link back and the LED shows link activity again.
    tesk_write_reg(hw, TESK_LEDCTL, 0x04800F04u);
    ASSERT_EQ(TESK_SUCCESS, tesk_blink_led_stop(hw, 2));
    EXPECT_EQ(0x20001000u, tesk_read_reg(hw, kAutoc));
    EXPECT_EQ(0x04040F04u, tesk_read_reg(hw, TESK_LEDCTL));
}

TEST_F(TeskPortServicesTest, LinkActivityLed)
{
    const struct {
        const char *What;
        uint8_t Bus;
        uint32_t Ledctl;
        uint8_t Led;
    } cases[] = {
        {"J23 configured LED 3", kBusJ23, 0x040E0E0Eu, 3},
        {"J23 default", kBusJ23, 0x0E0E0E0Eu, 2},
        {"J47EM_x default", kBusJ47EmX, 0x0E0E0E0Eu, 1},
        {"J47 first of two", kBusJ47, 0x0E040E04u, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        tesk_hw *hw = Open(c.Bus);
        ASSERT_NE(nullptr, hw);
        tesk_write_reg(hw, TESK_LEDCTL, c.Ledctl);
        ASSERT_EQ(TESK_SUCCESS, hw->mac.ops.find_link_activity_led(hw));
        EXPECT_EQ(c.Led, hw->mac.led_link_act);
    }
}

} // namespace
