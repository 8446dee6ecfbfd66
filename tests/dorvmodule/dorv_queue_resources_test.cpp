// The resources and bookkeeping of the diagnostic queues of a started
// simulated 40-gigabit adapter (ring sizes, per-queue and whole release,
// moving receive buffers, the current queues, record copies), and the port
// settings on the PF's VSI as the simulated firmware holds them
// (promiscuous modes, VLAN filters and tag, the MAC address filter and
// address, the default link settings).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicegen_ops_i.h"
#include "dorv_port_filters.h"
#include "dorv_queue_state.h"
#include "dorv_services.h"
#include "dorv_txrx_fixture.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepprivatetable.h"
#include "sim_fw40_nvm_image.h"
#include "sim_moxdriver.h"

namespace {
using DorvQueueResourcesTest = DorvTxRxTest;

TEST_F(DorvQueueResourcesTest, RingSizesOfTheAmountsAndTheirReleaseLeaveNothing)
{
    const size_t blocks = SimMoxLiveBlockCount();
    const struct {
        uint32_t amount;
        uint32_t transmit; // descriptors of a transmit queue
        uint32_t receive;  // of a receive queue
    } rows[] = {
        {0, 64, 64}, {0xFFFFFFFFu, 64, 64}, {1, 32, 1}, {20, 32, 20}, {32, 32, 32}, {33, 64, 64}, {40, 64, 64},
        {100, 128, 128},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.amount);
        ASSERT_EQ(0u, _KepDorvAllocateTransmitResourcesPerQueue(Handle(), 1, row.amount));
        EXPECT_EQ(row.transmit, Tx(1)->DescriptorCount);
        EXPECT_EQ(0u, Tx(1)->RingPhysical % DORV_RING_ALIGNMENT);
        EXPECT_EQ(0u, Tx(1)->HeadWriteBackPhysical % DORV_HEAD_WB_ALIGNMENT);
        for (uint32_t i = 0; i < row.transmit; i++) {
            EXPECT_EQ(KEP_TRANSMIT_BUFFER_NONE, Tx(1)->BufferIndexes[i]);
        }
        // A queue that has a ring keeps it.
        const uint64_t ring = Tx(1)->RingPhysical;
        ASSERT_EQ(0u, _KepDorvAllocateTransmitResourcesPerQueue(Handle(), 1, 500));
        EXPECT_EQ(ring, Tx(1)->RingPhysical);
        ASSERT_EQ(0u, _KepDorvAllocateReceiveResourcesPerQueue(Handle(), 1, row.amount));
        EXPECT_EQ(row.receive, Rx(1)->DescriptorCount);
        EXPECT_EQ(row.receive, Rx(1)->BufferCount);
        for (uint32_t i = 0; i < row.receive; i++) {
            EXPECT_NE(nullptr, Rx(1)->Buffers[i]);
            EXPECT_EQ(0u, Rx(1)->BufferPhysical[i] % DORV_RX_BUFFER_ALIGNMENT);
        }
        ASSERT_EQ(0u, KepFreeReceiveResourcesPerQueue(Handle(), 1));
        ASSERT_EQ(0u, _KepDorvFreeTransmitResourcesPerQueue(Handle(), 1));
        EXPECT_EQ(nullptr, Tx(1)->Ring);
        EXPECT_EQ(nullptr, Rx(1)->Ring);
        EXPECT_EQ(blocks, SimMoxLiveBlockCount());
    }
    // Freeing everything gives back the rings, the buffers and the pool.
    ASSERT_EQ(0u, KepFreeReceiveResources(Handle()));
    ASSERT_EQ(0u, KepFreeTransmitResources(Handle()));
    EXPECT_EQ(nullptr, Record()->TransmitPoolList);
    EXPECT_EQ(nullptr, Tx()->Ring);
    EXPECT_EQ(nullptr, Rx()->Ring);
    EXPECT_FALSE(KepIsQueueEnabled(Handle(), 0, true));
    EXPECT_FALSE(KepIsQueueEnabled(Handle(), 0, false));
    // Allocating again gives the pool back: the default amount, at least 64 buffers.
    ASSERT_EQ(0u, KepAllocateTransmitResources(Handle(), 0xFFFFFFFFu, 0));
    EXPECT_EQ(64u, Record()->TransmitPoolCount);
    EXPECT_EQ(9728u, Record()->TransmitPoolBufferSize);
    uint32_t amount = 0;
    EXPECT_EQ(0u, KepGetTxResourceAllocationAmount(Handle(), &amount));
    EXPECT_EQ(64u, amount);
}

TEST_F(DorvQueueResourcesTest, AnEnabledQueueIsNotFreed)
{
    const struct {
        const char *name;
        bool transmit;
    } rows[] = {{"receive", false}, {"transmit", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(KepIsQueueEnabled(Handle(), 0, row.transmit));
        const KEP_STATUS status = row.transmit ? _KepDorvFreeTransmitResourcesPerQueue(Handle(), 0)
                                               : _KepDorvFreeReceiveResourcesPerQueue(Handle(), 0);
        EXPECT_EQ(KEP_STATUS_QUEUE_DISABLE_FAILED, status);
        EXPECT_NE(nullptr, row.transmit ? Tx()->Ring : Rx()->Ring);
    }
    // Disabled, the receive queue is freed and its context cleared in the cache.
    ASSERT_EQ(0u, KepDisableReceiveQueue(Handle(), 0));
    ASSERT_EQ(0u, KepFreeReceiveResourcesPerQueue(Handle(), 0));
    uint8_t rx[32] = {};
    ASSERT_TRUE(SimFw40HmcContext(Fw(), false, 0, rx, sizeof(rx)));
    EXPECT_EQ(0u, ContextField(rx, 32, 57));
    // Without a ring there is nothing to receive with.
    std::vector<uint8_t> buffer(64);
    uint32_t length = 64;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE,
              KepReceiveDataAndDescriptorOnQueue(Handle(), 0, buffer.data(), &length, nullptr, nullptr));
    uint32_t amount = 0;
    EXPECT_EQ(0u, KepGetRxResourceAllocationAmount(Handle(), &amount));
    EXPECT_EQ(0u, amount);
}

TEST_F(DorvQueueResourcesTest, ReceiveBuffersMoveToAnotherQueue)
{
    std::vector<uint64_t> buffers(Rx(0)->BufferPhysical, Rx(0)->BufferPhysical + Rx(0)->BufferCount);
    ASSERT_EQ(0u, KepDisableReceiveQueue(Handle(), 0));
    const size_t blocks = SimMoxLiveBlockCount();
    ASSERT_EQ(0u, KepAllocateReceiveResourcesPerQueue(Handle(), 2, 0));
    EXPECT_EQ(2u, KepGetCurrentRxQueue(Handle()));
    ASSERT_NE(nullptr, Rx(2)->Ring);
    EXPECT_EQ(buffers, std::vector<uint64_t>(Rx(2)->BufferPhysical, Rx(2)->BufferPhysical + Rx(2)->BufferCount));
    EXPECT_EQ(nullptr, Rx(0)->Ring);
    EXPECT_EQ(nullptr, Rx(0)->Buffers);
    EXPECT_EQ(blocks, SimMoxLiveBlockCount()); // handed over, none made or lost
    EXPECT_TRUE(KepIsQueueEnabled(Handle(), 2, false));
    uint8_t rx[32] = {};
    ASSERT_TRUE(SimFw40HmcContext(Fw(), false, 2, rx, sizeof(rx)));
    EXPECT_EQ(Rx(2)->RingPhysical / 128, ContextField(rx, 32, 57));
    // A target beyond the queues, or a source without buffers.
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, _KepDorvMoveReceiveResources(Handle(), 64, 2));
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, _KepDorvMoveReceiveResources(Handle(), 3, 0));
    EXPECT_EQ(nullptr, Rx(3)->Ring);
}

TEST_F(DorvQueueResourcesTest, CurrentQueuesAndRecordCopies)
{
    ASSERT_EQ(0u, KepSetCurrentTxQueue(Handle(), 3));
    EXPECT_EQ(3u, KepGetCurrentTxQueue(Handle()));
    ASSERT_NE(nullptr, Tx(3)->Ring);
    EXPECT_EQ(64u, Tx(3)->DescriptorCount);
    EXPECT_TRUE(KepIsQueueEnabled(Handle(), 3, true));
    ASSERT_EQ(0u, KepSetCurrentRxQueue(Handle(), 5));
    ASSERT_NE(nullptr, Rx(5)->Ring);
    EXPECT_TRUE(KepIsQueueEnabled(Handle(), 5, false));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvSetCurrentTxQueue(Handle(), 64));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvSetCurrentRxQueue(Handle(), 64));
    EXPECT_EQ(3u, KepGetCurrentTxQueue(Handle()));

    const struct {
        const char *name;
        KEP_STATUS (*copy)(KEP_ADAPTER_HANDLE, uint32_t, void *);
        DORV_QUEUE *(*queue)(KEP_ADAPTER_HANDLE, uint32_t);
    } rows[] = {
        {"transmit", _KepDorvGetTxQueueRecord, _KepDorvTxQueue},
        {"receive", _KepDorvGetRxQueueRecord, _KepDorvRxQueue},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        DORV_QUEUE copy = {};
        ASSERT_EQ(0u, row.copy(Handle(), 0, &copy));
        EXPECT_EQ(0, std::memcmp(&copy, row.queue(Handle(), 0), sizeof(copy)));
        EXPECT_EQ(KEP_INVALID_PARAMETER, row.copy(Handle(), 64, &copy));
    }
    DORV_QUEUE current = {};
    ASSERT_EQ(0u, _KepDorvGetCurrentTxQueueRecord(Handle(), &current));
    EXPECT_EQ(Tx(3)->RingPhysical, current.RingPhysical);
    ASSERT_EQ(0u, _KepDorvGetCurrentRxQueueRecord(Handle(), &current));
    EXPECT_EQ(Rx(5)->RingPhysical, current.RingPhysical);
}

TEST_F(DorvQueueResourcesTest, PromiscuousModesOnTheVsi)
{
    const struct {
        uint32_t mode;
        uint16_t bits; // as the firmware keeps them
    } rows[] = {{7, 7}, {0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 5}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_EQ(0u, KepSetPromiscuousMode(Handle(), row.mode));
        EXPECT_EQ(row.bits, Fw()->sw.promiscuous & 7u);
    }
}

TEST_F(DorvQueueResourcesTest, VlanFilteringOverTheRangeAndASingleVlan)
{
    uint8_t mac[6] = {};
    ASSERT_EQ(0u, KepReadAdapterMacAddress(Handle(), mac));
    const SimAdapter &adapter = SimHostCurrent().adapters.at(0);
    const SimMac factory = SimFw40NvmImageMac(SimFw40FactoryNvmImageSpec(adapter), 0, adapter.function);
    EXPECT_EQ(0, std::memcmp(factory.data(), mac, 6));
    const size_t before = Fw()->sw.macFilters.size();
    EXPECT_FALSE(KepIsVlanIdEnabled(Handle(), 5));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round); // the second enable removes and adds the range again
        ASSERT_EQ(0u, KepSetupVlanFiltering(Handle(), true));
        ASSERT_EQ(before + 127, Fw()->sw.macFilters.size());
        EXPECT_EQ(0, std::memcmp(mac, Fw()->sw.macFilters.back().address, 6));
        EXPECT_EQ(127u, Fw()->sw.macFilters.back().vlan);
        EXPECT_EQ(3u, Fw()->sw.vsiContext[8]);
        EXPECT_EQ(0x6u, Fw()->sw.vsiContext[4] & 0x6u);
    }
    EXPECT_EQ(1u, KepGetRxDescriptorType(Handle()));
    EXPECT_TRUE(KepIsVlanIdEnabled(Handle(), 5));
    EXPECT_TRUE(KepIsVlanIdEnabled(Handle(), 127));
    EXPECT_FALSE(KepIsVlanIdEnabled(Handle(), 128));
    ASSERT_EQ(0u, KepSetupVlanFiltering(Handle(), false));
    EXPECT_EQ(before, Fw()->sw.macFilters.size());
    EXPECT_FALSE(KepIsVlanIdEnabled(Handle(), 5));

    // One VLAN: the port VLAN id and its flags.
    ASSERT_EQ(0u, _KepDorvSetupVlanFilteringEx(Handle(), true, true, 100));
    ASSERT_EQ(before + 1, Fw()->sw.macFilters.size());
    EXPECT_EQ(100u, Fw()->sw.macFilters.back().vlan);
    EXPECT_EQ(100u, Fw()->sw.vsiContext[6] | Fw()->sw.vsiContext[7] << 8);
    EXPECT_EQ(0x1Fu, Fw()->sw.vsiContext[8]);
    EXPECT_EQ(0u, Fw()->sw.vsiContext[4] & 0x6u);
    ASSERT_EQ(0u, _KepDorvSetupVlanFilteringEx(Handle(), false, true, 100));
    EXPECT_EQ(before, Fw()->sw.macFilters.size());
    EXPECT_EQ(3u, Fw()->sw.vsiContext[8]);
    // The port VLAN tag.
    ASSERT_EQ(0u, _KepDorvChangeVlanTag(Handle(), 55));
    EXPECT_EQ(55u, Fw()->sw.vsiContext[6] | Fw()->sw.vsiContext[7] << 8);
    // The MAC address filter: the address without a VLAN.
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    ASSERT_EQ(0u, KepSetMacAddress(Handle(), 0, address));
    EXPECT_EQ(0, std::memcmp(address, Fw()->sw.macFilters.back().address, 6));
    EXPECT_EQ(5u, Fw()->sw.macFilters.back().flags);
    EXPECT_EQ(0u, Fw()->sw.macFilters.back().vlan);
}

class DorvPortFilterFaultTest : public DorvTxRxTest {
protected:
    std::string Faults() const override { return "port0.fw_io_error = 1\nport0.fw_fault_opcode = 0x0250\n"; }
};

TEST_F(DorvPortFilterFaultTest, AFilterTheFirmwareRefusesIsReported)
{
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepSetMacAddress(Handle(), 0, address));
    // The next add goes through.
    ASSERT_EQ(0u, KepSetMacAddress(Handle(), 0, address));
}

class DorvVlanFaultTest : public DorvTxRxTest {
protected:
    std::string Faults() const override { return "port0.fw_io_error = 1\nport0.fw_fault_opcode = 0x0250\n"; }
};

TEST_F(DorvVlanFaultTest, VlanFiltersTheFirmwareRefusesLeaveFilteringOff)
{
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepSetupVlanFiltering(Handle(), true));
    EXPECT_FALSE(KepIsVlanIdEnabled(Handle(), 5));
}

TEST_F(DorvQueueResourcesTest, DefaultLinkSettingsAtBringUp)
{
    const KEP_LINK_SETTINGS &settings = Record()->LinkSettings;
    EXPECT_EQ(36u, settings.Size);
    EXPECT_EQ(1u, settings.AutoNegEnabled); // the PHY can negotiate
    EXPECT_EQ(0u, settings.AutoNegAdvertisedFlowControl);
    EXPECT_NE(0u, settings.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(settings.AutoNegAdvertisedSpeedDuplex, settings.ForcedSpeedDuplex);
    EXPECT_EQ(1u, settings.Reserved0);
    EXPECT_EQ(1u, settings.FecMode);
    // The emulation platform advertises its one speed.
    Hw()->fpga_platform = true;
    KEP_LINK_SETTINGS slow = {};
    ASSERT_EQ(0u, _KepDorvSetDefaultLinkSettings(Handle(), &slow));
    EXPECT_EQ(32u, slow.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(0x80u, slow.ForcedSpeedDuplex);
    EXPECT_EQ(1u, slow.AutoNegEnabled);
    Hw()->fpga_platform = false;
}
} // namespace
