// The virtual function's MAC over the mailbox, against the simulated VF and
// the PF driver that answers it: the reset that brings the permanent
// address, the requests the PF takes (address, multicast hashes, VLAN,
// frame length, promiscuous modes), the link check, and the mailbox layer's
// limits. The PF side of the mailbox against a register model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fumo_api.h"
#include "fumo_mbx.h"
#include "fumo_mbx_regs.h"
#include "fumo_phy.h"
#include "fumo_sim_record_fixture.h"
#include "fumo_vf.h"
#include "olvi_register_model.h"
#include "sim_fw1_vf.h"

namespace {

const uint8_t kVfMac[6] = {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC};

class FumoVfMailboxSim : public FumoSimRecordTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartHost(AdapterSection(OlviDeviceIdOfMacType(fumo_Q61_vf)) + "mac_address = 00:1b:21:aa:bb:cc\n"));
        m_hw.device_id = OlviDeviceIdOfMacType(fumo_Q61_vf);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    }
    SimFw1VfState State() const
    {
        SimFw1VfState state = {};
        EXPECT_TRUE(SimFw1VfStateOf(Device(), &state));
        return state;
    }
};

TEST_F(FumoVfMailboxSim, TheParametersAreTheVirtualFunctionsPlaceholders)
{
    EXPECT_EQ(128u, m_hw.mac.mta_reg_count);
    EXPECT_EQ(1u, m_hw.mac.rar_entry_count);
    EXPECT_EQ(FUMO_PHY_TYPE_VF, m_hw.phy.type);
    EXPECT_EQ(FUMO_NVM_NONE, m_hw.nvm.type);
    EXPECT_EQ(FUMO_ERR_PHY, m_hw.nvm.ops.acquire(&m_hw));
    EXPECT_EQ(FUMO_ERR_PHY, m_hw.phy.ops.acquire(&m_hw));
    EXPECT_EQ(16u, m_hw.mbx.size);
    EXPECT_EQ(500u, m_hw.mbx.usec_delay);
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_bus_info(&m_hw));
    EXPECT_EQ(FUMO_BUS_TYPE_VF, m_hw.bus.type);
    EXPECT_EQ(FUMO_BUS_SPEED_VF, m_hw.bus.speed);
}

TEST_F(FumoVfMailboxSim, BeforeAResetNothingGoesToThePf)
{
    uint32_t msg[2] = {FUMO_VF_SET_LPE, 1522};
    EXPECT_EQ(FUMO_ERR_MBX, fumo_write_posted_mbx(&m_hw, msg, 2, 0));
    EXPECT_EQ(FUMO_ERR_MAC_INIT, fumo_promisc_set_vf(&m_hw, 4));
    EXPECT_TRUE(State().messages.empty());
}

TEST_F(FumoVfMailboxSim, TheResetBringsThePermanentAddressAndOpensTheMailbox)
{
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&m_hw));
    EXPECT_EQ(std::vector<uint8_t>(kVfMac, kVfMac + 6), std::vector<uint8_t>(m_hw.mac.perm_addr, m_hw.mac.perm_addr + 6));
    EXPECT_EQ(FUMO_VF_MBX_INIT_TIMEOUT, m_hw.mbx.timeout);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_mac_addr(&m_hw));
    EXPECT_EQ(0, std::memcmp(kVfMac, m_hw.mac.addr, 6));
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_hw(&m_hw));
    const SimFw1VfState state = State();
    EXPECT_EQ((std::vector<uint32_t>{FUMO_VF_RESET, FUMO_VF_SET_MAC_ADDR}), state.messages);
    EXPECT_TRUE(state.clearToSend);
    EXPECT_EQ(2u, m_hw.mbx.stats.msgs_tx);
    EXPECT_EQ(2u, m_hw.mbx.stats.msgs_rx);
}

TEST_F(FumoVfMailboxSim, ARefusedAddressFallsBackToThePermanentOne)
{
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&m_hw));
    uint8_t good[6] = {0x02, 0x10, 0x20, 0x30, 0x40, 0x50};
    ASSERT_EQ(FUMO_SUCCESS, fumo_rar_set_vf(&m_hw, good, 0));
    EXPECT_EQ(0, std::memcmp(good, State().mac, 6));
    // A multicast address is refused; the current address goes back.
    uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    std::memcpy(m_hw.mac.addr, group, 6);
    ASSERT_EQ(FUMO_SUCCESS, fumo_rar_set_vf(&m_hw, group, 0));
    EXPECT_EQ(0, std::memcmp(kVfMac, m_hw.mac.addr, 6));
    EXPECT_EQ(0, std::memcmp(good, State().mac, 6));
}

TEST_F(FumoVfMailboxSim, TheMulticastListSendsUpToThirtyHashes)
{
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&m_hw));
    const struct {
        const char *Name;
        uint32_t Count;
        uint32_t Word0;
        uint32_t Sent;
    } cases[] = {
        {"none", 0, 0x03u, 0},
        {"thirty", 30, 0x1E0003u, 30},
        {"forty", 40, 0x9E0003u, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> list;
        std::vector<uint16_t> hashes;
        for (uint32_t i = 0; i < c.Count; i++) {
            const uint8_t address[6] = {0x01, 0x00, 0x5E, 0x00, static_cast<uint8_t>(0x10 * i), static_cast<uint8_t>(i)};
            list.insert(list.end(), address, address + 6);
            if (i < c.Sent) {
                hashes.push_back(static_cast<uint16_t>(((address[4] >> 4) | (address[5] << 4)) & 0xFFF));
            }
        }
        fumo_update_mc_addr_list_vf(&m_hw, list.data(), c.Count);
        const SimFw1VfState state = State();
        EXPECT_EQ(c.Word0, state.messages.back());
        EXPECT_EQ(hashes, state.multicastHashes);
    }
}

TEST_F(FumoVfMailboxSim, VlanFrameLengthAndPromiscuousRequests)
{
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&m_hw));
    fumo_vfta_set_vf(&m_hw, 100, true);
    fumo_vfta_set_vf(&m_hw, 200, true);
    fumo_vfta_set_vf(&m_hw, 100, false);
    fumo_rlpml_set_vf(&m_hw, 9018);
    EXPECT_EQ(std::vector<uint16_t>{200}, State().vlans);
    EXPECT_EQ(9018u, State().maxFrameLength);
    const struct {
        uint32_t Mode;
        int32_t Status;
        uint32_t Word0;
    } cases[] = {{1, FUMO_SUCCESS, 0x10006u}, {3, FUMO_SUCCESS, 0x30006u}, {0, FUMO_SUCCESS, 0x6u}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        EXPECT_EQ(c.Status, fumo_promisc_set_vf(&m_hw, c.Mode));
        EXPECT_EQ(c.Word0, State().messages.back());
        EXPECT_EQ(c.Mode, State().promiscuousMode);
    }
    const size_t sent = State().messages.size();
    EXPECT_EQ(FUMO_ERR_MAC_INIT, fumo_promisc_set_vf(&m_hw, 4));
    EXPECT_EQ(sent, State().messages.size());
}

TEST_F(FumoVfMailboxSim, TheLinkCheckFollowsTheResetAndTheStatusRegister)
{
    uint16_t speed = 0;
    uint16_t duplex = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_link_up_info_vf(&m_hw, &speed, &duplex));
    EXPECT_EQ(FUMO_SPEED_1000, speed);
    EXPECT_EQ(FUMO_FULL_DUPLEX, duplex);
    // Before a reset the buffer holds no reply with clear-to-send: the check
    // answers "try again later" and keeps asking.
    m_hw.mac.get_link_status = 1;
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_link_vf(&m_hw));
    EXPECT_EQ(1u, m_hw.mac.get_link_status);
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&m_hw));
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_hw(&m_hw));
    // After a request with clear-to-send the link is up and stays so.
    m_hw.mac.get_link_status = 1;
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_link_vf(&m_hw));
    EXPECT_EQ(0u, m_hw.mac.get_link_status);
}

TEST(FumoMailboxLayer, SizesAreClippedOrRefused)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.device_id = OlviDeviceIdOfMacType(fumo_Q61_vf);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, true));
    uint32_t msg[17] = {};
    EXPECT_EQ(FUMO_ERR_MBX, fumo_write_mbx(&hw, msg, 17, 0));
    // The VF owns the buffer as soon as it asks.
    model.Register(FUMO_V2PMAILBOX) = FUMO_V2PMAILBOX_VFU;
    model.ClearLog();
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_mbx(&hw, msg, 17, 0));
    uint32_t bufferReads = 0;
    for (uint32_t offset : model.Reads()) {
        bufferReads += offset >= FUMO_VF_VMBMEM && offset < FUMO_VF_VMBMEM + 0x40 ? 1u : 0u;
    }
    EXPECT_EQ(16u, bufferReads);
}

TEST(FumoMailboxPf, WriteLocksSendsAndReadAcknowledges)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.device_id = OlviDeviceIdOfMacType(fumo_Q61);
    hw.mac.type = fumo_Q61;
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mbx_params_pf(&hw));
    EXPECT_EQ(16u, hw.mbx.size);
    EXPECT_EQ(0u, hw.mbx.timeout);
    // VF 3: the PF gets the buffer, drops the pending bits, writes, sends.
    model.Register(FUMO_P2VMAILBOX(3)) = FUMO_P2VMAILBOX_PFU;
    // An acknowledgement from VF 3 is pending (the model keeps what is
    // written, so one pending bit shows the clearing write).
    model.Register(FUMO_MBVFICR) = 1u << 19;
    model.ClearLog();
    uint32_t msg[2] = {0x80000001u, 0x1234};
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_mbx(&hw, msg, 2, 3));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {FUMO_P2VMAILBOX(3), FUMO_P2VMAILBOX_PFU}, {FUMO_MBVFICR, 1u << 19},
        {FUMO_VMBMEM(3), 0x80000001u},         {FUMO_VMBMEM(3) + 4, 0x1234}, {FUMO_P2VMAILBOX(3), FUMO_P2VMAILBOX_STS}};
    EXPECT_EQ(expected, model.Writes());
    EXPECT_EQ(1u, hw.mbx.stats.msgs_tx);
    EXPECT_EQ(0u, hw.mbx.stats.reqs);
    EXPECT_EQ(1u, hw.mbx.stats.acks);
    // Reading acknowledges.
    model.Register(FUMO_P2VMAILBOX(3)) = FUMO_P2VMAILBOX_PFU;
    model.ClearLog();
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_mbx(&hw, msg, 2, 3));
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{FUMO_P2VMAILBOX(3), FUMO_P2VMAILBOX_ACK}), model.Writes().back());
    // A VF reset event is taken once.
    model.Register(FUMO_VFLRE) = 1u << 3;
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_rst(&hw, 3));
    EXPECT_EQ(FUMO_ERR_MBX, fumo_check_for_rst(&hw, 2));
}

TEST(FumoMailboxPf, ABufferThePfCannotGetIsGivenUpAfterElevenTries)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q73;
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mbx_params_pf(&hw));
    model.DropWrittenBits(FUMO_P2VMAILBOX(1), FUMO_P2VMAILBOX_PFU);
    uint32_t msg[1] = {1};
    EXPECT_EQ(FUMO_ERR_MBX, fumo_write_mbx(&hw, msg, 1, 1));
    uint32_t lockWrites = 0;
    for (const auto &w : model.Writes()) {
        lockWrites += w.first == FUMO_P2VMAILBOX(1) ? 1u : 0u;
    }
    EXPECT_EQ(FUMO_MBX_LOCK_TRIES, lockWrites);
    // Other MAC types keep the default table.
    fumo_hw other{};
    other.mac.type = fumo_Q60;
    EXPECT_EQ(FUMO_SUCCESS, fumo_init_mbx_params_pf(&other));
    EXPECT_EQ(nullptr, other.mbx.ops.write);
}

} // namespace
