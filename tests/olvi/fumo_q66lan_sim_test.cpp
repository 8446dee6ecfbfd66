// The server chipset LAN MAC's shared code on the simulated controller of
// its MAC type: set-up identifies the Q67 PHY, paged registers land on the
// PHY's pages (registers 30 and 31 through register 29) with and without
// the page read-back, the Trallow interconnect is reached, and a resource
// the firmware holds (swfw_held) times out on the virtual clock and leaves
// SW_FW_SYNC as the firmware left it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q66lan.h"
#include "fumo_sim_record_fixture.h"
#include "olvi_devids.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_q66lan.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

namespace {

// These tests run the shared code against a simulated controller and check each result from both
// sides: through the driver's calls and by looking into the device. Start() brings up a host with
// the wanted adapter and has to come before fumo_setup_init_funcs, which in turn has to come
// before any other shared call. SwFwSync() returns the lock register as the device holds it and
// also checks that the hardware semaphore is free, so calling it is a test in itself.
class FumoQ66lanSim : public FumoSimRecordTest {
protected:
    void Start(uint16_t DeviceId, const std::string &Extra = std::string())
    {
        StartHost(AdapterSection(DeviceId) + Extra);
        if (!m_host->Ok()) {
            return;
        }
        // The set-up chooses the MAC type from this ID, so it has to match the simulated adapter
        // before the set-up runs.
        m_hw.device_id = DeviceId;
    }

    uint32_t SwFwSync()
    {
        uint32_t swsm = 0;
        uint32_t sync = 0;
        EXPECT_TRUE(SimFw1Q66lanSyncPeek(Device(), &swsm, &sync));
        EXPECT_EQ(0u, swsm & 0x3) << "hardware semaphore given back";
        return sync;
    }
};

TEST_F(FumoQ66lanSim, SetUpIdentifiesTheQ67AndReachesItsPages)
{
    Start(0x1E10);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    EXPECT_EQ(static_cast<uint32_t>(fumo_Q66lan), m_hw.mac.type);
    EXPECT_EQ(FUMO_PHY_ID_Q67, m_hw.phy.id);
    EXPECT_EQ(FUMO_PHY_TYPE_Q67, m_hw.phy.type);
    EXPECT_EQ(256u, m_hw.nvm.word_size) << "the simulated part's 256 words";

    const struct {
        uint32_t Address;
        uint32_t Page;
        uint32_t Reg;
    } rows[] = {
        {85, 2, 21}, {186, 5, 26}, {6192, 193, 16}, {6196, 193, 20}, {6226, 194, 18},
        {6206, 193, 30}, {6239, 194, 31}, {30, 0, 30}, {28, 0, 28},
    };
    // Both ways of access run over the same registers. The written value includes the flag, so the
    // second pass cannot succeed on what the first one left.
    for (uint8_t check : {0, 1}) {
        m_hw.dev_spec._Q66lan.mdic_page_check = check;
        for (const auto &row : rows) {
            SCOPED_TRACE(row.Address + 100000u * check);
            const uint16_t value = static_cast<uint16_t>(0x3000 + row.Address + check);
            ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&m_hw, row.Address, value));
            EXPECT_EQ(value, Held(row.Page, row.Reg));
            uint16_t read = 0;
            ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&m_hw, row.Address, &read));
            EXPECT_EQ(value, read);
            EXPECT_EQ(0u, SwFwSync());
        }
    }
    // Page 193 register 30 and page 0 register 30 are different registers.
    EXPECT_NE(Held(193, 30), Held(0, 30));
    // Page 5 register 26 holds 0x30BB from above: index 3.
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_cable_length(&m_hw));
    // Address 186 was last written as 0x3000 + 186 + 1 = 0x30BB. Its low three bits are 3, whose
    // limits 150 and 180 average 165.
    EXPECT_EQ(165u, m_hw.phy.cable_length);
}

TEST_F(FumoQ66lanSim, TheInterconnectIsReachedAndTheHardwareInitialized)
{
    Start(0x1E11);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    // Only the low five bits of the offset choose the register: 35 lands on register 3, over the
    // value just written there, and 137 lands on register 9.
    for (uint32_t offset : {3u, 35u, 137u}) {
        SCOPED_TRACE(offset);
        const uint16_t value = static_cast<uint16_t>(0xC000 | offset);
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_trlw_reg_Q66lan(&m_hw, offset, value));
        uint16_t held = 0;
        ASSERT_TRUE(SimFw1TrlwRegister(Device(), offset % 32, &held));
        EXPECT_EQ(value, held);
        uint16_t read = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_trlw_reg_Q66lan(&m_hw, offset % 32, &read));
        EXPECT_EQ(value, read);
    }
    // Initialization sets the interconnect up for the copper PHY and keeps
    // the page read-back (register 31 bits 3-2 read 00).
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_hw(&m_hw));
    EXPECT_EQ(1u, m_hw.dev_spec._Q66lan.mdic_page_check);
    uint16_t value = 0;
    ASSERT_TRUE(SimFw1TrlwRegister(Device(), 0, &value));
    EXPECT_EQ(0x0808u, value);
    ASSERT_TRUE(SimFw1TrlwRegister(Device(), 4, &value));
    EXPECT_EQ(0xFFFFu, value);
    ASSERT_TRUE(SimFw1TrlwRegister(Device(), 9, &value));
    // Register 9 still held 0xC089 from offset 137 before the initialization. That value has only
    // 0x0009 of these bits, so the others must come from fumo_init_hw, and bits outside the mask
    // are left open.
    EXPECT_EQ(0x023Fu, value & 0x023F);
    EXPECT_NE(0u, Held(194, 18) & 0x0010);
    EXPECT_EQ(0u, SwFwSync());
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_cfg_done_Q66lan(&m_hw));
}

// In each row the firmware bit is the software mask shifted up by 16, as in 0x8 and 0x80000. The
// access must give up with the lock's status and add no software bit of its own.
TEST_F(FumoQ66lanSim, AFirmwareHeldResourceTimesOutAndIsNeverLeftTaken)
{
    const struct {
        const char *Name;
        const char *Mask;
        uint32_t Firmware;
        int32_t (*Access)(fumo_hw *);
    } rows[] = {
        {"the NVM", "0x1", 0x10000, fumo_acquire_nvm_Q66lan},
        {"the PHY of port 0", "0x2", 0x20000,
         [](fumo_hw *hw) {
             uint16_t value = 0;
             return fumo_read_phy_reg(hw, 16, &value);
         }},
        {"the MAC CSR", "0x8", 0x80000,
         [](fumo_hw *hw) {
             uint16_t value = 0;
             return fumo_read_trlw_reg_Q66lan(hw, 9, &value);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // A new host for each row, so the fault set for the previous resource does not carry over.
        Start(0x1E10);
        // This has to come before the fault is set, because identifying the PHY needs the PHY lock
        // that the second row blocks.
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        std::string error;
        ASSERT_TRUE(m_host->SetFault("a0.swfw_held", "always", &error)) << error;
        ASSERT_TRUE(m_host->SetFault("a0.swfw_held_mask", row.Mask, &error)) << error;
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, row.Access(&m_hw));
        // Fifty attempts have 49 gaps between them, so the bound is 245 ms.
        EXPECT_GE(SimClockNow() - start, 49u * 5u * 1000000u) << "50 attempts 5 ms apart";
        uint32_t sync = 0;
        ASSERT_TRUE(SimDeviceReadRegister(Device(), FUMO_Q66LAN_SW_FW_SYNC, &sync));
        EXPECT_EQ(row.Firmware, sync) << "only the firmware's bit";
        EXPECT_EQ(0u, SwFwSync() & 0xFFFF) << "no software bit left taken";
        // Another resource is free meanwhile.
        ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_swfw_sync_Q66lan(&m_hw, FUMO_Q66LAN_SWFW_PHY1));
        fumo_release_swfw_sync_Q66lan(&m_hw, FUMO_Q66LAN_SWFW_PHY1);
        EXPECT_EQ(0u, SwFwSync() & 0xFFFF);
    }
}

TEST_F(FumoQ66lanSim, TheSerDesDeviceHasNoPhyOnMdio)
{
    // The adapter's media setting has to agree with the device ID, since the shared code takes the
    // media type from the ID.
    Start(FUMO_DEV_ID_Q66LAN_SERDES, "media = serdes\n");
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    EXPECT_EQ(FUMO_MEDIA_TYPE_INTERNAL_SERDES, m_hw.phy.media_type);
    EXPECT_EQ(FUMO_PHY_TYPE_NONE, m_hw.phy.type);
    uint16_t speed = 0;
    uint16_t duplex = 0;
    // No fumo_init_hw has run, and the query still succeeds, because on SerDes the speed and
    // duplex do not come from a PHY.
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex(&m_hw, &speed, &duplex));
    EXPECT_EQ(FUMO_SPEED_1000, speed);
    EXPECT_EQ(FUMO_FULL_DUPLEX, duplex);
}

} // namespace
