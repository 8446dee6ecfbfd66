// The receive filters programmed on simulated J46 and J47 adapters through
// the shared code: receive-address entries and their pools, the unicast
// list's overflow into promiscuous mode, the multicast hash and table, the
// VLAN filter table with its pool slots, and the per-pool anti-spoofing and
// source-pruning bits, each checked in the registers the adapter holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tesk_api.h"
#include "tesk_port_sim_host.h"
#include "tesk_rx_filters.h"

namespace {

using Address = std::vector<uint8_t>;

// Walks a list of 6-byte addresses, all in pool 1.
uint8_t *NextAddress(tesk_hw *, uint8_t **cursor, uint32_t *vmdq)
{
    uint8_t *addr = *cursor;
    *cursor += TESK_ETH_LENGTH_OF_ADDRESS;
    *vmdq = 1;
    return addr;
}

class TeskRxFiltersTest : public TeskPortSimTest {
protected:
    uint32_t Reg(uint32_t Offset) { return tesk_read_reg(hw_, Offset); }
    void SetUp() override
    {
        TeskPortSimTest::SetUp();
        hw_ = Open(kBusJ46);
        ASSERT_NE(nullptr, hw_);
    }
    tesk_hw *hw_ = nullptr;
};

TEST_F(TeskRxFiltersTest, ReceiveAddressEntriesAndTheirRange)
{
    const uint8_t addr[] = {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC};
    struct Case {
        uint32_t Index;
        uint32_t Low, High;
    } cases[] = {{0, 0x05400, 0x05404}, {15, 0x05478, 0x0547C}, {16, 0x0A280, 0x0A284}, {127, 0x0A5F8, 0x0A5FC}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Index);
        // Bits 30-16 of the high register are not the address's.
        tesk_write_reg(hw_, c.High, 0x12340000u);
        ASSERT_EQ(TESK_SUCCESS, tesk_set_rar(hw_, c.Index, const_cast<uint8_t *>(addr), 2, 1));
        EXPECT_EQ(0xAA211B00u, Reg(c.Low));
        EXPECT_EQ(0x80000000u | 0x12340000u | 0xCCBBu, Reg(c.High));
        EXPECT_EQ(0x4u, Reg(TESK_MPSAR_LO(c.Index))); // pool 2
        ASSERT_EQ(TESK_SUCCESS, tesk_clear_rar(hw_, c.Index));
        EXPECT_EQ(0u, Reg(c.Low));
        EXPECT_EQ(0x12340000u, Reg(c.High));
        EXPECT_EQ(0u, Reg(TESK_MPSAR_LO(c.Index)));
    }
    // One past the table: refused, nothing written.
    const uint32_t count = hw_->mac.num_rar_entries;
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_set_rar(hw_, count, const_cast<uint8_t *>(addr), 0, 1));
    EXPECT_EQ(0u, Reg(TESK_RAL(count)));
    EXPECT_EQ(0u, Reg(TESK_MPSAR_LO(count)));
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_clear_rar(hw_, count));
}

TEST_F(TeskRxFiltersTest, AddressValidation)
{
    struct Case {
        const char *What;
        Address Addr;
        int32_t Status;
    } cases[] = {
        {"unicast", {0x00, 0x1B, 0x21, 0x01, 0x02, 0x03}, TESK_SUCCESS},
        {"multicast", {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01}, TESK_ERR_INVALID_MAC_ADDR},
        {"all zeros", {0, 0, 0, 0, 0, 0}, TESK_ERR_INVALID_MAC_ADDR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Status, tesk_validate_mac_addr(c.Addr.data()));
    }
}

TEST_F(TeskRxFiltersTest, UnicastListOverflowTurnsPromiscuousOnAndOff)
{
    hw_->mac.num_rar_entries = 4; // the own address and three more
    hw_->mac.rar_used_count = 1;
    std::vector<uint8_t> list;
    for (uint8_t i = 1; i <= 5; i++) {
        list.insert(list.end(), {0x00, 0x1B, 0x21, 0x00, 0x00, i});
    }
    tesk_write_reg(hw_, TESK_FCTRL, 0x400u);
    ASSERT_EQ(TESK_SUCCESS, tesk_update_uc_addr_list(hw_, list.data(), 5, NextAddress));
    EXPECT_EQ(2u, hw_->mac.overflow_promisc);
    EXPECT_EQ(0x400u | TESK_FCTRL_UPE, Reg(TESK_FCTRL));
    EXPECT_EQ(0x80000000u | 0x0300u, Reg(TESK_RAH(3)));
    EXPECT_EQ(0x2u, Reg(TESK_MPSAR_LO(3))); // pool 1
    // A short list clears the old entries and leaves promiscuous mode.
    ASSERT_EQ(TESK_SUCCESS, tesk_update_uc_addr_list(hw_, list.data(), 1, NextAddress));
    EXPECT_EQ(0u, hw_->mac.overflow_promisc);
    EXPECT_EQ(0x400u, Reg(TESK_FCTRL));
    EXPECT_EQ(0x80000000u | 0x0100u, Reg(TESK_RAH(1)));
    EXPECT_EQ(0u, Reg(TESK_RAH(2)));
    EXPECT_EQ(0u, Reg(TESK_RAH(3)));
    // A user's promiscuous mode is left alone.
    hw_->mac.user_set_promisc = true;
    ASSERT_EQ(TESK_SUCCESS, tesk_update_uc_addr_list(hw_, list.data(), 5, NextAddress));
    EXPECT_EQ(0x400u, Reg(TESK_FCTRL));
}

TEST_F(TeskRxFiltersTest, MulticastHashByFilterType)
{
    const uint8_t addr[] = {0x01, 0x00, 0x5E, 0x00, 0x12, 0x34};
    const struct {
        uint32_t Type;
        uint32_t Vector;
    } cases[] = {{0, 0x341}, {1, 0x682}, {2, 0xD04}, {3, 0x412}, {4, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        hw_->mac.mc_filter_type = c.Type;
        EXPECT_EQ(c.Vector, tesk_mta_vector(hw_, addr));
    }
}

TEST_F(TeskRxFiltersTest, MulticastListWritesTheTableAndEnablesTheFilter)
{
    hw_->mac.mc_filter_type = 0;
    std::vector<uint8_t> list = {0x01, 0x00, 0x5E, 0x00, 0x12, 0x34,  // vector 0x341: word 26 bit 1
                                 0x01, 0x00, 0x5E, 0x00, 0x00, 0x01}; // vector 0x010: word 0 bit 16
    tesk_write_reg(hw_, TESK_MTA(5), 0xFFFFFFFFu);
    ASSERT_EQ(TESK_SUCCESS, tesk_update_mc_addr_list(hw_, list.data(), 2, NextAddress, true));
    EXPECT_EQ(0x2u, Reg(TESK_MTA(26)));
    EXPECT_EQ(0x10000u, Reg(TESK_MTA(0)));
    EXPECT_EQ(0u, Reg(TESK_MTA(5))); // the cleared shadow is written whole
    EXPECT_EQ(TESK_MCSTCTRL_MFE, Reg(TESK_MCSTCTRL));
    EXPECT_EQ(2u, hw_->mac.mta_in_use);
    ASSERT_EQ(TESK_SUCCESS, tesk_disable_mc(hw_));
    EXPECT_EQ(0u, Reg(TESK_MCSTCTRL));
    ASSERT_EQ(TESK_SUCCESS, tesk_enable_mc(hw_));
    EXPECT_EQ(TESK_MCSTCTRL_MFE, Reg(TESK_MCSTCTRL));
    // Without the clear flag the earlier bits stay.
    ASSERT_EQ(TESK_SUCCESS, tesk_update_mc_addr_list(hw_, list.data() + 6, 1, NextAddress, false));
    EXPECT_EQ(0x2u, Reg(TESK_MTA(26)));
}

TEST_F(TeskRxFiltersTest, PoolsOfAnEntryAndInsertion)
{
    const uint8_t addr[] = {0x00, 0x1B, 0x21, 0x10, 0x20, 0x30};
    ASSERT_EQ(TESK_SUCCESS, tesk_set_rar(hw_, 5, const_cast<uint8_t *>(addr), 3, 1));
    ASSERT_EQ(TESK_SUCCESS, tesk_set_qorvix(hw_, 5, 40));
    EXPECT_EQ(0x100u, Reg(TESK_MPSAR_HI(5)));
    // Clearing one of two pools keeps the entry; clearing the last one
    // clears it, unless it is entry 0 or the SAN MAC entry.
    ASSERT_EQ(TESK_SUCCESS, tesk_clear_qorvix(hw_, 5, 3));
    EXPECT_NE(0u, Reg(TESK_RAH(5)) & TESK_RAH_AV);
    ASSERT_EQ(TESK_SUCCESS, tesk_clear_qorvix(hw_, 5, 40));
    EXPECT_EQ(0u, Reg(TESK_RAL(5)));
    EXPECT_EQ(0u, Reg(TESK_RAH(5)) & TESK_RAH_AV);
    hw_->mac.san_mac_rar_index = 6;
    ASSERT_EQ(TESK_SUCCESS, tesk_set_rar(hw_, 6, const_cast<uint8_t *>(addr), 3, 1));
    ASSERT_EQ(TESK_SUCCESS, tesk_clear_qorvix(hw_, 6, 3));
    EXPECT_NE(0u, Reg(TESK_RAH(6)) & TESK_RAH_AV);
    ASSERT_EQ(TESK_SUCCESS, tesk_set_qorvix_san_mac(hw_, 33));
    EXPECT_EQ(0u, Reg(TESK_MPSAR_LO(6)));
    EXPECT_EQ(0x2u, Reg(TESK_MPSAR_HI(6)));

    // Insertion: a known address gains a pool, a new one takes a free entry.
    hw_->mac.num_rar_entries = 3;
    hw_->mac.rar_highwater = 0;
    const uint8_t other[] = {0x00, 0x1B, 0x21, 0x10, 0x20, 0x31};
    EXPECT_EQ(0, tesk_insert_mac_addr(hw_, const_cast<uint8_t *>(addr), 1));
    EXPECT_EQ(0u, Reg(TESK_MPSAR_LO(0)) & 0x1u); // pool 0 of entry 0 is dropped
    EXPECT_EQ(1, tesk_insert_mac_addr(hw_, const_cast<uint8_t *>(other), 2));
    EXPECT_EQ(1, tesk_insert_mac_addr(hw_, const_cast<uint8_t *>(other), 4));
    EXPECT_EQ(0x14u, Reg(TESK_MPSAR_LO(1)));
    EXPECT_EQ(2u, hw_->mac.rar_highwater);
    const uint8_t third[] = {0x00, 0x1B, 0x21, 0x10, 0x20, 0x32};
    const uint8_t fourth[] = {0x00, 0x1B, 0x21, 0x10, 0x20, 0x33};
    EXPECT_EQ(2, tesk_insert_mac_addr(hw_, const_cast<uint8_t *>(third), 1));
    // A full table has no entry for another address.
    EXPECT_EQ(TESK_ERR_INVALID_MAC_ADDR, tesk_insert_mac_addr(hw_, const_cast<uint8_t *>(fourth), 1));
    EXPECT_EQ(3u, hw_->mac.rar_highwater);
}

TEST_F(TeskRxFiltersTest, VlanTableAndPoolSlots)
{
    tesk_write_reg(hw_, TESK_VT_CTL, TESK_VT_CTL_VT_ENABLE);
    ASSERT_EQ(TESK_SUCCESS, tesk_clear_vfta(hw_));
    const uint32_t vfta100 = TESK_VFTA(100 / 32);
    const uint32_t bit100 = 1u << (100 % 32);
    ASSERT_EQ(TESK_SUCCESS, tesk_set_vfta(hw_, 100, 3, true, false));
    ASSERT_EQ(TESK_SUCCESS, tesk_set_vfta(hw_, 100, 40, true, false));
    EXPECT_EQ(bit100, Reg(vfta100));
    // The highest free slot takes the VLAN, with both pools.
    EXPECT_EQ(100u | TESK_VLVF_VIEN, Reg(TESK_VLVF(63)));
    EXPECT_EQ(0x8u, Reg(TESK_VLVFB(126)));
    EXPECT_EQ(0x100u, Reg(TESK_VLVFB(127)));
    // Pool 3 leaves while pool 40 still uses it: the VLAN stays.
    ASSERT_EQ(TESK_SUCCESS, tesk_set_vfta(hw_, 100, 3, false, false));
    EXPECT_EQ(bit100, Reg(vfta100));
    EXPECT_EQ(0u, Reg(TESK_VLVFB(126)));
    EXPECT_EQ(100u | TESK_VLVF_VIEN, Reg(TESK_VLVF(63)));
    // The last pool leaves: the slot is freed and the VFTA bit cleared.
    ASSERT_EQ(TESK_SUCCESS, tesk_set_vfta(hw_, 100, 40, false, false));
    EXPECT_EQ(0u, Reg(vfta100));
    EXPECT_EQ(0u, Reg(TESK_VLVF(63)));
    EXPECT_EQ(0u, Reg(TESK_VLVFB(127)));

    // With the pool slots bypassed a new VLAN finds no slot, but the table
    // is still updated.
    uint32_t delta = 1;
    EXPECT_EQ(TESK_ERR_NO_SPACE, tesk_set_vlvf(hw_, 200, 1, true, &delta, 0, true));
    ASSERT_EQ(TESK_SUCCESS, tesk_set_vfta(hw_, 200, 1, true, true));
    EXPECT_EQ(1u << (200 % 32), Reg(TESK_VFTA(200 / 32)));
    // Bad VLAN or pool.
    EXPECT_EQ(TESK_ERR_PARAM, tesk_set_vfta(hw_, 4096, 1, true, false));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_set_vfta(hw_, 10, 64, true, false));
    // With virtualization off only the table changes.
    tesk_write_reg(hw_, TESK_VT_CTL, 0);
    ASSERT_EQ(TESK_SUCCESS, tesk_set_vfta(hw_, 300, 1, true, false));
    EXPECT_EQ(1u << (300 % 32), Reg(TESK_VFTA(300 / 32)));
    EXPECT_EQ(0u, Reg(TESK_VLVF(63)));
    // The unicast table is cleared whole.
    tesk_write_reg(hw_, TESK_UTA_LAST, 0xFFu);
    ASSERT_EQ(TESK_SUCCESS, tesk_init_uta_tables(hw_));
    EXPECT_EQ(0u, Reg(TESK_UTA_LAST));
}

TEST_F(TeskRxFiltersTest, AntiSpoofingAndSourcePruningBits)
{
    hw_->mac.ops.set_pool_mac_spoof_check(hw_, true, 10);
    hw_->mac.ops.set_pool_vlan_spoof_check(hw_, true, 10);
    EXPECT_EQ((1u << 2) | (1u << 10), Reg(TESK_SPOOF(1)));
    hw_->mac.ops.set_pool_mac_spoof_check(hw_, false, 10);
    EXPECT_EQ(1u << 10, Reg(TESK_SPOOF(1)));

    tesk_hw *j47 = Open(kBusJ47);
    ASSERT_NE(nullptr, j47);
    tesk_set_ethertype_anti_spoofing(j47, true, 63);
    EXPECT_EQ(1u << 23, tesk_read_reg(j47, TESK_SPOOF(7)));
    tesk_set_pool_source_filter(j47, true, 33);
    tesk_set_pool_source_filter(j47, true, 2);
    tesk_set_pool_source_filter(j47, true, 64); // no such pool
    EXPECT_EQ(0x4u, tesk_read_reg(j47, TESK_PFFLP));
    EXPECT_EQ(0x2u, tesk_read_reg(j47, TESK_PFFLPH));
    tesk_set_pool_source_filter(j47, false, 33);
    EXPECT_EQ(0u, tesk_read_reg(j47, TESK_PFFLPH));
}

} // namespace
