// Receive filtering and offload modes of simulated 1-gigabit adapters,
// checked at register level: the promiscuous and bad-packet bits of RCTL,
// the VLAN filter table, receive-address entries and their pool fields,
// Qorvix pools, traffic classes, a receive queue's disable, and the
// offload features switched on and off as the mode word changes.
#include <cstring>

#include "kepoffload.h"
#include "olvi_rxfilter.h"
#include "olvi_txrx_sim_fixture.h"

namespace {

using Write = SimFw1RegisterWrite;

TEST_F(OlviTxRxSim, PromiscuousAndBadPacketBitsOfRctl)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    struct Case {
        const char *What;
        uint32_t Mode;
        uint32_t Rctl;
    };
    // RCTL starts with all three filter bits and the enable bit set.
    const Case cases[] = {
        {"none clears unicast, multicast and broadcast", 0x0, 0x2},
        {"0x1 unicast promiscuous", 0x1, 0x2 | 0x8},
        {"0x2 multicast promiscuous", 0x2, 0x2 | 0x10},
        {"0x4 broadcast accept", 0x4, 0x2 | 0x8000},
        {"all three", 0x7, 0x2 | 0x8 | 0x10 | 0x8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_RCTL, 0x8000u | 0x18u | 0x2u));
        EXPECT_EQ(std::vector<Write>({{OLVI_REG_RCTL, c.Rctl, false}}),
                  WritesOf(kQ64Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetPromiscuousMode(handle, c.Mode)); }));
    }
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_RCTL, 0x8018u));
    EXPECT_EQ(std::vector<Write>({{OLVI_REG_RCTL, 0x8018u | 0x4u, false}}),
              WritesOf(kQ64Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetStoreBadPackets(handle, true)); }));
    EXPECT_EQ(std::vector<Write>({{OLVI_REG_RCTL, 0x8018u, false}}),
              WritesOf(kQ64Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetStoreBadPackets(handle, false)); }));
}

TEST_F(OlviTxRxSim, VlanFilteringFillsTheTableAndAnswersById)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_RCTL, 0x80000u));
    const auto writes = WritesOf(kQ64Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle, true)); });
    ASSERT_GE(writes.size(), 2u + 128u + 2u);
    EXPECT_EQ(0u, writes[0].offset);
    EXPECT_NE(0u, writes[0].value & (1u << 30));
    EXPECT_EQ((Write{OLVI_REG_RCTL, 0x40000u, false}), writes[1]); // bit 18 set, bit 19 cleared
    std::vector<Write> table;
    for (const Write &w : writes) {
        if (w.offset >= 0x5600 && w.offset < 0x5800) {
            table.push_back(w);
        }
    }
    ASSERT_EQ(130u, table.size());
    EXPECT_EQ((Write{0x5600 + 4, 0, false}), table[128]);
    EXPECT_EQ((Write{0x5600 + 4 * 127, 0xAAAAAAAAu, false}), table[129]);
    struct Id {
        uint32_t Vlan;
        bool Passes;
    };
    for (const Id &id : {Id{31, true}, Id{32, false}, Id{63, false}, Id{64, true}, Id{100, true}, Id{4064, false},
                         Id{4065, true}, Id{4095, true}}) {
        SCOPED_TRACE(id.Vlan);
        EXPECT_EQ(id.Passes, KepIsVlanIdEnabled(handle, id.Vlan));
    }
    ASSERT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle, false));
    EXPECT_FALSE(KepIsVlanIdEnabled(handle, 100));
    EXPECT_EQ(0u, Read(handle, 0) & (1u << 30));
    EXPECT_EQ(0u, Read(handle, OLVI_REG_RCTL) & (1u << 18));
}

TEST_F(OlviTxRxSim, ReceiveAddressEntriesAndTheirPoolFields)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Entry;
        uint32_t Low;
        uint32_t High;
        uint32_t Pool;
    };
    const Case cases[] = {
        {"MAC id 66, entry 20 at 0x5460 + 160: field 0x20 is pool 5", kQ64Bus, 20, 0x44332211u, 0x80806655u, 5},
        {"MAC id 63, entry 3: the field itself", kQ60Bus, 3, 0x04030201u, 0x80800605u, 0x20},
        {"MAC id 66, a field of 1 is pool 0", kQ64Bus, 1, 0x0A0B0C0Du, 0x00040E0Fu, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        const uint32_t low = c.Entry < 16 ? 0x5400 + 8 * c.Entry : 0x5460 + 8 * c.Entry;
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, low, c.Low));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, low + 4, c.High));
        uint8_t address[6] = {};
        uint32_t pool = 0xFF;
        bool valid = false;
        // The operation answers 1 after a read too: callers take the outputs.
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetReceiveAddress(handle, c.Entry, address, &pool, &valid));
        const uint8_t expected[6] = {static_cast<uint8_t>(c.Low), static_cast<uint8_t>(c.Low >> 8),
                                     static_cast<uint8_t>(c.Low >> 16), static_cast<uint8_t>(c.Low >> 24),
                                     static_cast<uint8_t>(c.High), static_cast<uint8_t>(c.High >> 8)};
        EXPECT_EQ(0, std::memcmp(expected, address, 6));
        EXPECT_EQ(c.Pool, pool);
        EXPECT_EQ((c.High & 0x80000000u) != 0, valid);
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetReceiveAddress(handle, KepGetReceiveAddressCount(handle), address,
                                                              nullptr, nullptr));
    }
}

TEST_F(OlviTxRxSim, QorvixPoolsAndTrafficClasses)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ60Bus);
    uint32_t pools = 0, stride = 0;
    bool flag = false;
    ASSERT_EQ(KEP_SUCCESS, KepGetQorvixPoolInfo(handle, &pools, &stride, &flag));
    EXPECT_EQ(4u, pools);
    EXPECT_EQ(1u, stride);
    EXPECT_TRUE(flag);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_POOL_CONTROL, 0x14u));
    ASSERT_EQ(KEP_SUCCESS, KepEnableQorvix(handle, true));
    EXPECT_EQ(0x13u, Read(handle, OLVI_REG_POOL_CONTROL)); // low three bits 011, the rest kept
    EXPECT_EQ(0u, Read(handle, 0x581C));
    for (uint32_t n = 0; n < 6; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ((n % 4) << 18 | 0x80000000u, Read(handle, 0x5404 + 8 * n) & 0x83FC0000u);
    }
    ASSERT_EQ(KEP_SUCCESS, KepEnableQorvix(handle, false));
    EXPECT_EQ(0x10u, Read(handle, OLVI_REG_POOL_CONTROL));
    EXPECT_EQ(0u, Read(handle, 0x5404 + 8 * 2));
    // Traffic classes on another MAC id than 64: the receive rings are
    // freed, queue 0 selected and two classes reported.
    handle = Open(kQ64Bus);
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, 1));
    ASSERT_NE(nullptr, Interface(handle)->RxQueues[1].Ring);
    uint32_t classes = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepOlviEnableDceMode(handle, true, &classes));
    EXPECT_EQ(2u, classes);
    EXPECT_EQ(nullptr, Interface(handle)->RxQueues[1].Ring);
    EXPECT_EQ(0u, KepGetCurrentRxQueue(handle));
}

TEST_F(OlviTxRxSim, ReceiveQueueDisableClearsItsEnableFromMacId63)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x2928, 0x02000001u));
    EXPECT_EQ(std::vector<Write>({{0x2928, 0x1u, false}}),
              WritesOf(kQ64Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepDisableReceiveQueue(handle, 1)); }));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepDisableReceiveQueue(handle, Interface(handle)->RxQueueCount));
    handle = Open(kQ36Bus);
    EXPECT_EQ(std::vector<Write>(),
              WritesOf(kQ36Bus, [&] { EXPECT_EQ(KEP_INVALID_PARAMETER, KepDisableReceiveQueue(handle, 0)); }));
}

TEST_F(OlviTxRxSim, OffloadModesSwitchTheirBitsInOrder)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    KEP_ADAPTER_STRUCTURE *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(handle);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_TCTL, 0x2u));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x5000, 0x0u));
    struct Step {
        const char *What;
        uint32_t Mode;
        std::vector<Write> Writes;
    };
    // The access layer records each mode; the module sees the one before.
    const Step steps[] = {
        {"segmentation, then the 0xC0 checksum bit 9, then 0x10 bit 8",
         0x2000 | 0xC0 | 0x10,
         {{OLVI_REG_TCTL, 0x2u | 0x8u, false}, {0x5000, 0x200u, false}, {0x5000, 0x300u, false}}},
        {"0x20 bit 10 and 0x400000 bit 11 added, 0x10 dropped",
         0x2000 | 0xC0 | 0x20 | 0x400000,
         {{0x5000, 0x700u, false}, {0x5000, 0xF00u, false}, {0x5000, 0xE00u, false}}},
        {"dropping segmentation leaves TCTL bit 3 set", 0xC0 | 0x20 | 0x400000, {}},
        {"all dropped in order", 0, {{0x5000, 0xC00u, false}, {0x5000, 0x800u, false}, {0x5000, 0x0u, false}}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.What);
        EXPECT_EQ(step.Writes, WritesOf(kQ64Bus, [&] { EXPECT_EQ(KEP_SUCCESS, _KepOlviSetOffloadMode(handle, step.Mode)); }));
        adapter->ApiState.OffloadMode = step.Mode;
    }
    EXPECT_NE(0u, Read(handle, OLVI_REG_TCTL) & 0x8u);
    // MAC security and IPsec together: IPsec is refused.
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviSetOffloadMode(handle, 0x4000 | 0x8000));
    handle = Open(kQ36Bus);
    EXPECT_EQ(KEP_SUCCESS, _KepOlviSetOffloadMode(handle, 0x10));
    EXPECT_EQ(0x100u, Read(handle, 0x5000) & 0x100u);
}

TEST_F(OlviTxRxSim, TrafficClassesOnMacId64SplitThePacketBuffersAndSelectQueuesEight)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ61Bus);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x3404, 0xFFFFFFFFu));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x2404, 0x0u));
    uint32_t classes = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviEnableDceMode(handle, true, &classes));
    EXPECT_EQ(2u, classes);
    EXPECT_EQ(0xFFD4FFD4u, Read(handle, 0x3404)); // two 6-bit fields of 20 KB
    EXPECT_EQ(0x00200020u, Read(handle, 0x2404)); // two 7-bit fields of 32 KB
    EXPECT_NE(0u, Read(handle, 0x18) & (1u << 29));
    EXPECT_NE(0u, Read(handle, OLVI_REG_POOL_CONTROL) & 0x1u);
    EXPECT_EQ(OLVI_DESCRIPTOR_ADVANCED, KepGetTxDescriptorType(handle));
    EXPECT_EQ(OLVI_DESCRIPTOR_ADVANCED, KepGetRxDescriptorType(handle));
    EXPECT_EQ(8u, KepGetCurrentTxQueue(handle));
    EXPECT_EQ(8u, KepGetCurrentRxQueue(handle));
    EXPECT_NE(nullptr, Interface(handle)->RxQueues[8].Ring);
    EXPECT_NE(nullptr, Interface(handle)->TxQueues[8].Ring);
}

TEST_F(OlviTxRxSim, TheReceiveUnitKeepsPromiscuousModesOffWhilePoolsAreOn)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Pools;
        uint32_t Rctl;
    };
    const Case cases[] = {
        {"MAC id 66 with pools: only enable, store bad and long packets", kQ64Bus, 0x3, 0x801Eu & ~0x8018u},
        {"MAC id 66 without pools", kQ64Bus, 0x1, 0x801Eu},
        {"MAC id 63 keeps them with pools", kQ60Bus, 0x3, 0x801Eu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_RCTL, 0));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, OLVI_REG_POOL_CONTROL, c.Pools));
        ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle, true));
        EXPECT_EQ(c.Rctl, Read(handle, OLVI_REG_RCTL));
        EXPECT_NE(0u, Read(handle, 0x5404) & OLVI_RAR_VALID);
    }
}

} // namespace
