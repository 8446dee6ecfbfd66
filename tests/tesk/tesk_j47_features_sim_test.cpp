// The J47 access paths and MAC features on simulated adapters: KWBX
// sideband reads and writes (through the shared code and the access layer's
// public entry points), the refused access that gives its resources back,
// the firmware-managed PHY's activities, flow control over the sideband and
// the firmware PHY, EEE over the sideband, malicious-driver detection, DMA
// coalescing and the firmware's receive disable.
#include <gtest/gtest.h>

#include <cstdint>

#include "kepregister.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "tesk_api.h"
#include "tesk_flow_control.h"
#include "tesk_j47_features.h"
#include "tesk_j63_fw.h"
#include "tesk_port_services.h"
#include "tesk_port_sim_host.h"

namespace {

// Each test opens the board it needs by bus number, because the expected values differ by device.
// The tests rely on Open leaving Handle() usable for the same adapter, so that the shared code
// (through hw) and the access layer (through the handle) can be run against one device.
class TeskJ47FeaturesTest : public TeskPortSimTest {
protected:
    // The PHY bits software holds in SW_FW_SYNC, seen without taking the
    // register's own semaphore as a host read would.
    static uint32_t SoftwareHeld(uint8_t Bus, tesk_hw *hw)
    {
        // Both PHY bits are kept in the mask, so a check for zero holds whichever port's bit an
        // access had taken. A nonzero result means some path returned without giving its PHY
        // resource back.
        return SimFw10Peek(Device(Bus), hw->reg_values->sw_fw_sync) &
               (TESK_GSSR_PHY0_SM | TESK_GSSR_PHY1_SM);
    }
};

TEST_F(TeskJ47FeaturesTest, SidebandReadsBackWhatWasWrittenPerTarget)
{
    for (uint8_t bus : {kBusJ47EmX, kBusJ47EmA}) {
        SCOPED_TRACE(int{bus});
        tesk_hw *hw = Open(bus);
        ASSERT_NE(nullptr, hw);
        // The rows are picked to collide: the first two share an address and differ in target, the
        // first and third share a target and differ in address. An access that dropped either half
        // would make two rows land on one register.
        const struct {
            uint32_t Address, Target, Value;
        } writes[] = {{0x422C, 0, 0x12345678u}, {0x422C, 1, 0x9ABCDEF0u}, {0x822C, 0, 0x0F0F0F0Fu}};
        // All the writes finish before the first read. If the target were ignored, 0x9ABCDEF0
        // would have replaced 0x12345678 at 0x422C by the time the first row is read back.
        for (const auto &w : writes) {
            ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, w.Address, w.Target, w.Value));
        }
        for (const auto &w : writes) {
            uint32_t value = 0;
            ASSERT_EQ(TESK_SUCCESS, tesk_read_kwbx_sb_reg(hw, w.Address, w.Target, &value));
            EXPECT_EQ(w.Value, value);
        }
        EXPECT_EQ(0u, SoftwareHeld(bus, hw));
        // Through the access layer's public entry points.
        ASSERT_EQ(KEP_SUCCESS, KepWriteSidebandBusRegister(Handle(), 0x4E08, 2, 0x20000u));
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadSidebandBusRegister(Handle(), 0x4E08, 2, &value));
        EXPECT_EQ(0x20000u, value);
    }
}

TEST_F(TeskJ47FeaturesTest, RefusedSidebandAccessGivesItsResourcesBack)
{
    tesk_hw *hw = Open(kBusJ47EmX);
    ASSERT_NE(nullptr, hw);
    // The fabric has no target 7: the completion carries the error flag.
    EXPECT_EQ(TESK_ERR_PHY, tesk_write_kwbx_sb_reg(hw, 0x100, 7, 1));
    // The seed value shows that a refused read leaves the caller's variable alone: it must still
    // be 0xEEEE afterwards, not zero and not whatever the data register held.
    uint32_t value = 0xEEEEu;
    EXPECT_EQ(TESK_ERR_PHY, tesk_read_kwbx_sb_reg(hw, 0x100, 7, &value));
    EXPECT_EQ(0xEEEEu, value);
    EXPECT_EQ(0u, SoftwareHeld(kBusJ47EmX, hw));
    // The same refusal seen through the access layer, which turns the shared code's TESK_ERR_PHY
    // into its own status.
    EXPECT_EQ(KEP_STATUS_KWBX_ACCESS_FAILED, KepWriteSidebandBusRegister(Handle(), 0x100, 7, 1));
    // A later access still works.
    EXPECT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, 0x100, 0, 1));
}

TEST_F(TeskJ47FeaturesTest, FirmwarePhyIdentityAndLinkSetUp)
{
    tesk_hw *hw = Open(kBusJ47EmA);
    ASSERT_NE(nullptr, hw);
    // Cleared first, so that the advertised speeds checked at the end can only come from the
    // identification, which copies the supported speeds into them.
    hw->phy.autoneg_advertised = 0;
    ASSERT_EQ(TESK_SUCCESS, tesk_identify_phy_fw_j47em_a(hw));
    EXPECT_EQ(TESK_PHY_TYPE_FW, hw->phy.type);
    EXPECT_EQ(0x03A1B4C0u, hw->phy.id);
    EXPECT_EQ(3u, hw->phy.revision);
    const uint32_t speeds = TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_10GB_FULL;
    EXPECT_EQ(speeds, hw->phy.speeds_supported);
    EXPECT_EQ(speeds, hw->phy.autoneg_advertised);

    // Advertised 1 and 10 Gb/s with full flow control and no EEE.
    hw->phy.autoneg_advertised = TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_10GB_FULL;
    hw->phy.eee_speeds_advertised = 0;
    hw->phy.reset_disable = false;
    hw->mac.fc.strict_ieee = false;
    hw->mac.fc.requested_mode = TESK_FC_DEFAULT;
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_fc_fw_j47em_a(hw));
    SimFw10 *fw = SimFw10Of(Device(kBusJ47EmA));
    ASSERT_NE(nullptr, fw);
    // The terms combine to 0x4B0024. With EEE speeds advertised the request carries 0x580000 in
    // place of 0x480000, as the link test of the same PHY expects, so the two requests differ in
    // bit 0x100000 alone.
    EXPECT_EQ(0x30000u | 0x4u | 0x20u | 0x480000u, fw->fwPhySetup);
    // The firmware's link information resolves to full pause.
    hw->mac.fc.fc_autoneg_disabled = false;
    // Starts at none so that the full mode found below must come from the resolution and cannot be
    // left over from the set-up.
    hw->mac.fc.current_mode = TESK_FC_NONE;
    tesk_fc_autoneg_sgmii_j47em_a(hw);
    EXPECT_TRUE(hw->mac.fc.fc_was_autonegged);
    EXPECT_EQ(TESK_FC_FULL, hw->mac.fc.current_mode);
    EXPECT_EQ(TESK_SUCCESS, tesk_check_overtemp_fw_j47em_a(hw));
    // Strict IEEE refuses receive-only pause before asking the firmware.
    hw->mac.fc.strict_ieee = true;
    hw->mac.fc.requested_mode = TESK_FC_RX_PAUSE;
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_setup_fw_link(hw));
}

TEST_F(TeskJ47FeaturesTest, FirmwarePhyThatNeverAnswersDoneIsRetriedFiftyTimes)
{
    tesk_hw *hw = Open(kBusJ47EmA);
    ASSERT_NE(nullptr, hw);
    // Only the difference of the counter is compared, since opening the adapter may already have
    // sent PHY activities of its own.
    const uint64_t before = SimFwCommandCount(Device(kBusJ47EmA), TESK_HI_CMD_PHY_ACTIVITY);
    uint32_t data[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    EXPECT_EQ(TESK_ERR_HOST_INTERFACE_COMMAND, tesk_fw_phy_activity(hw, 9, &data)); // an activity it does not know
    EXPECT_EQ(50u, SimFwCommandCount(Device(kBusJ47EmA), TESK_HI_CMD_PHY_ACTIVITY) - before);
    // Another board's firmware has no PHY to manage.
    tesk_hw *j47 = Open(kBusJ47);
    ASSERT_NE(nullptr, j47);
    EXPECT_EQ(TESK_ERR_HOST_INTERFACE_COMMAND, tesk_identify_phy_fw_j47em_a(j47));
}

TEST_F(TeskJ47FeaturesTest, BackplaneFlowControlOverTheSideband)
{
    tesk_hw *hw = Open(kBusJ47EmX); // 0x15AB advertises pause on its KR PHY
    ASSERT_NE(nullptr, hw);
    const uint32_t port = hw->bus.lan_id;
    // Two bits carry the pause advertisement. A receive-only request sets both, the same as the
    // default, because receive-only pause cannot be advertised by itself; that is also why strict
    // IEEE mode refuses it further down.
    const struct {
        uint32_t Requested;
        uint32_t Bits;
    } setups[] = {{TESK_FC_NONE, 0}, {TESK_FC_TX_PAUSE, 0x20000000u}, {TESK_FC_RX_PAUSE, 0x30000000u},
                  {TESK_FC_DEFAULT, 0x30000000u}};
    for (const auto &s : setups) {
        SCOPED_TRACE(s.Requested);
        // Both pause bits and the unrelated bit 0 are set before each round. The set-up therefore
        // has to clear bits as well as set them: for transmit pause 0x30000001 becomes 0x20000001,
        // for none it becomes 0x00000001.
        ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KWBX_AN_CNTL_1(port), 0, 0x30000001u));
        hw->mac.fc.strict_ieee = false;
        // Has to be cleared in every round, because the set-up itself leaves it true, as the end
        // of the loop checks.
        hw->mac.fc.fc_autoneg_disabled = false;
        hw->mac.fc.requested_mode = s.Requested;
        ASSERT_EQ(TESK_SUCCESS, tesk_setup_fc_J47em(hw));
        uint32_t value = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_read_kwbx_sb_reg(hw, TESK_KWBX_AN_CNTL_1(port), 0, &value));
        EXPECT_EQ(0x1u | s.Bits, value);
        EXPECT_TRUE(hw->mac.fc.fc_autoneg_disabled);
    }
    hw->mac.fc.strict_ieee = true;
    hw->mac.fc.requested_mode = TESK_FC_RX_PAUSE;
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_setup_fc_J47em(hw));

    // Resolution from the KR PHY's autonegotiation words.
    hw->mac.fc.strict_ieee = false;
    hw->mac.fc.fc_autoneg_disabled = false;
    hw->mac.fc.requested_mode = TESK_FC_FULL;
    // The local word offers both pause bits while the partner's sets 0x800 alone. That pair
    // resolves to receive pause, although full was requested, so a result taken from the request
    // can be told from a negotiated one.
    ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KWBX_AN_CNTL_1(port), 0, 0x30000000u));
    ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KWBX_LP_BASE_PAGE_HIGH(port), 0, 0x800u));
    ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KWBX_LINK_S1(port), 0, 0));
    tesk_fc_autoneg_backplane_j47em_a(hw);
    EXPECT_FALSE(hw->mac.fc.fc_was_autonegged); // autonegotiation not complete
    // Without a completed autonegotiation the requested mode is used as it stands.
    EXPECT_EQ(TESK_FC_FULL, hw->mac.fc.current_mode);
    // The completion bit is the one thing changed between the two calls, so the different result
    // is due to it.
    ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KWBX_LINK_S1(port), 0, TESK_KWBX_LINK_S1_AN_COMPLETE));
    tesk_fc_autoneg_backplane_j47em_a(hw);
    EXPECT_TRUE(hw->mac.fc.fc_was_autonegged);
    EXPECT_EQ(TESK_FC_RX_PAUSE, hw->mac.fc.current_mode);
}

TEST_F(TeskJ47FeaturesTest, EnergyEfficientEthernet)
{
    tesk_hw *hw = Open(kBusJ47EmX); // 0x15AB: disabled through the KR PHY only
    ASSERT_NE(nullptr, hw);
    const uint32_t reg = TESK_KWBX_LINK_CNTL_1(hw->bus.lan_id);
    // The seed has bits that the disable must clear. After the enable and the disable, 0x05000000
    // is gone, 0x8000 is set and bit 0 has survived, which gives 0x8001.
    ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, reg, 0, 0x05000001u));
    // Bit 0 stands for the register's other contents: enabling adds 0x30000 and disabling removes
    // just that.
    tesk_write_reg(hw, TESK_EEE_CTRL, 0x1u);
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_eee(hw, true));
    EXPECT_EQ(0x30001u, tesk_read_reg(hw, TESK_EEE_CTRL));
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_eee(hw, false));
    EXPECT_EQ(0x1u, tesk_read_reg(hw, TESK_EEE_CTRL));
    uint32_t value = 0;
    ASSERT_EQ(TESK_SUCCESS, tesk_read_kwbx_sb_reg(hw, reg, 0, &value));
    EXPECT_EQ(0x8001u, value);
}

TEST_F(TeskJ47FeaturesTest, MaliciousDriverDetection)
{
    tesk_hw *hw = Open(kBusJ47);
    ASSERT_NE(nullptr, hw);
    tesk_enable_mdd(hw);
    EXPECT_EQ(TESK_DMATXCTL_MDP_EN, tesk_read_reg(hw, TESK_DMATXCTL) & TESK_DMATXCTL_MDP_EN);
    EXPECT_EQ(TESK_RDRXCTL_MDP_EN, tesk_read_reg(hw, TESK_RDRXCTL) & TESK_RDRXCTL_MDP_EN);
    // The mode decides how many queues a pool owns, and each group register covers 32 queues. Mode
    // 12 gives 8 per pool: group 1 bit 17 is queue 49, 49 / 8 = pool 6, whose queues 48 to 55 are
    // mask 0x00FF0000. Mode 10 gives 4: queue 5 is pool 1, mask 0xF0. Mode 0 gives 2: queue 127 is
    // pool 63, mask 0xC0000000.
    const struct {
        uint32_t Mode;
        uint32_t Group;
        uint32_t Bit;
        uint32_t Pool;
        uint32_t Mask;
    } cases[] = {{12, 1, 17, 6, 0x00FF0000u}, {10, 0, 5, 1, 0x000000F0u}, {0, 3, 31, 63, 0xC0000000u}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        tesk_write_reg(hw, TESK_MRQC, c.Mode);
        // Every group is written, not just the one under test, because the restore of the previous
        // case leaves its mask in the registers and would be reported as a second event.
        for (uint32_t i = 0; i < TESK_MDD_QUEUE_GROUPS; i++) {
            tesk_write_reg(hw, TESK_WQBR_TX(i), i == c.Group ? 1u << c.Bit : 0u);
            tesk_write_reg(hw, TESK_WQBR_RX(i), 0);
        }
        uint32_t pools[2] = {};
        tesk_mdd_event(hw, pools);
        // The 64 pools are spread over two words, and the word without the pool must stay 0. The
        // condition also keeps the shift below 32: pool 63 becomes bit 31 of the second word.
        EXPECT_EQ(c.Pool < 32 ? 1u << c.Pool : 0u, pools[0]);
        EXPECT_EQ(c.Pool >= 32 ? 1u << (c.Pool - 32) : 0u, pools[1]);
        tesk_restore_mdd_vf(hw, c.Pool);
        EXPECT_EQ(c.Mask, tesk_read_reg(hw, TESK_WQBR_TX(c.Group)));
        EXPECT_EQ(c.Mask, tesk_read_reg(hw, TESK_WQBR_RX(c.Group)));
    }
    tesk_disable_mdd(hw);
    EXPECT_EQ(0u, tesk_read_reg(hw, TESK_DMATXCTL) & TESK_DMATXCTL_MDP_EN);
}

TEST_F(TeskJ47FeaturesTest, DmaCoalescingThresholds)
{
    tesk_hw *hw = Open(kBusJ47);
    ASSERT_NE(nullptr, hw);
    // The 9 placed here is the value that a class threshold falls back to when its buffer is
    // smaller than the headroom.
    tesk_write_reg(hw, TESK_MAXFRS, 9u << 26);
    tesk_write_reg(hw, TESK_RXPBSIZE(0), 40u << 10);
    tesk_write_reg(hw, TESK_RXPBSIZE(1), 200u << 10);
    tesk_write_reg(hw, TESK_DMCTH(2), 0xFFFu);
    // A reference into hw, so the later changes of speed and watchdog take effect without being
    // copied back.
    tesk_dmac_settings &config = hw->mac.dmac_config;
    config.num_tcs = 2;
    config.link_speed = TESK_LINK_SPEED_10GB_FULL;
    config.watchdog_timer = 1000;
    config.fcoe_en = true;
    config.fcoe_tc = 2;
    tesk_write_reg(hw, TESK_DMACR, 0x03000000u);
    ASSERT_EQ(TESK_SUCCESS, tesk_dmac_config(hw));
    EXPECT_EQ(9u, tesk_read_reg(hw, TESK_DMCTH(0)));    // the buffer is below the 85 KB headroom
    EXPECT_EQ(115u, tesk_read_reg(hw, TESK_DMCTH(1)));  // 200 - 85
    EXPECT_EQ(0xE00u, tesk_read_reg(hw, TESK_DMCTH(2))); // not a configured class: cleared
    // The bits already in the register are kept. The watchdog of 1000 becomes 24, which fits units
    // of 40.96 microseconds (1000 / 40.96 = 24.4, rounded down), and 0x40000 is bit 16 + 2 for the
    // FCoE class 2.
    EXPECT_EQ(0x03000000u | 24u | 0x40000u | 0x90000000u, tesk_read_reg(hw, TESK_DMACR));
    // At 1 Gb/s the headroom is 9 KB.
    config.link_speed = TESK_LINK_SPEED_1GB_FULL;
    ASSERT_EQ(TESK_SUCCESS, tesk_dmac_update_tcs(hw));
    // The 40 KB buffer now exceeds the headroom, so the threshold is 40 - 9 = 31 and no longer the
    // fallback value.
    EXPECT_EQ(31u, tesk_read_reg(hw, TESK_DMCTH(0)));
    // A watchdog of 0 leaves coalescing off.
    config.watchdog_timer = 0;
    ASSERT_EQ(TESK_SUCCESS, tesk_dmac_config(hw));
    EXPECT_EQ(0u, tesk_read_reg(hw, TESK_DMACR) & TESK_DMACR_DMAC_EN);
}

TEST_F(TeskJ47FeaturesTest, FirmwareStopsReception)
{
    tesk_hw *hw = Open(kBusJ47);
    ASSERT_NE(nullptr, hw);
    tesk_write_reg(hw, TESK_RXCTRL, TESK_RXCTRL_RXEN);
    // Bit 0 must be cleared while reception stops and bit 1 kept, so 0x3 becomes 0x2. The driver
    // remembers in rx_pause_was_set that the bit had been on.
    tesk_write_reg(hw, TESK_J63_PFLAN_RX_PAUSE, 0x3u);
    const uint64_t before = SimFwCommandCount(Device(kBusJ47), TESK_HI_CMD_DISABLE_RXEN);
    tesk_disable_rx(hw);
    EXPECT_EQ(1u, SimFwCommandCount(Device(kBusJ47), TESK_HI_CMD_DISABLE_RXEN) - before);
    EXPECT_EQ(0u, tesk_read_reg(hw, TESK_RXCTRL) & TESK_RXCTRL_RXEN);
    EXPECT_EQ(0x2u, tesk_read_reg(hw, TESK_J63_PFLAN_RX_PAUSE));
    EXPECT_TRUE(hw->rx_pause_was_set);
}

} // namespace
