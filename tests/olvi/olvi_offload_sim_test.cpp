// MAC security, IPsec, RSS and the receive filters of the 1-gigabit module
// against the simulated controller: the register words each switch writes,
// the tables as the device holds them afterwards, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fumo_mac_type.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "olvi_flash_host.h"
#include "olvi_offload.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_host.h"

namespace {

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

std::vector<SimFw1RegisterWrite> WritesSince(size_t Mark)
{
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
    return std::vector<SimFw1RegisterWrite>(log.begin() + static_cast<std::ptrdiff_t>(Mark), log.end());
}
size_t Mark() { return SimFw1RegisterWrites(Device()).size(); }
// The last value written to Offset since the mark (0xDEAD0000 for none).
uint32_t LastWrite(const std::vector<SimFw1RegisterWrite> &Writes, uint32_t Offset)
{
    uint32_t value = 0xDEAD0000u;
    for (const SimFw1RegisterWrite &w : Writes) {
        if (w.offset == Offset) {
            value = w.value;
        }
    }
    return value;
}

class OlviOffloadSim : public ::testing::Test {
protected:
    void Open(uint32_t MacType)
    {
        ASSERT_NO_FATAL_FAILURE(m_host.Make(MacType, "register_write_log = yes\n"));
        ASSERT_NO_FATAL_FAILURE(m_host.Open(0));
    }
    KEP_ADAPTER_HANDLE Handle() const { return m_host.Handle(); }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_host.Record(); }
    OlviFlashHost m_host;
};

TEST_F(OlviOffloadSim, MacSecurityProgramsTheChannelsAndShiftsTheThresholdEachTime)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    uint8_t mac[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(Handle(), mac));
    size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupQuellbind(Handle(), true, true));
    std::vector<SimFw1RegisterWrite> writes = WritesSince(mark);
    // Transmit mode 2 with the SCI, the threshold's upper bits.
    EXPECT_EQ(0x22u | 0xFFFF00u, LastWrite(writes, OLVI_QB_TX_CONTROL));
    const uint32_t sciLow = mac[0] | mac[1] << 8 | mac[2] << 16 | static_cast<uint32_t>(mac[3]) << 24;
    EXPECT_EQ(sciLow, LastWrite(writes, OLVI_QB_TX_SCI_LOW));
    EXPECT_EQ(static_cast<uint32_t>(mac[4] | mac[5] << 8), LastWrite(writes, OLVI_QB_TX_SCI_HIGH));
    EXPECT_EQ(sciLow, LastWrite(writes, OLVI_QB_RX_SCI_LOW));
    EXPECT_EQ(0x01000000u, LastWrite(writes, OLVI_QB_TX_PN0));   // 1 byte-swapped
    EXPECT_EQ(0x8u, LastWrite(writes, OLVI_QB_TX_SA));
    EXPECT_EQ(0x4u, LastWrite(writes, OLVI_QB_RX_SA));           // association 0, valid
    EXPECT_EQ(0xB8u, LastWrite(writes, OLVI_QB_RX_CONTROL));     // 0x30, validation 2, bit 7
    EXPECT_EQ(Record()->ApiState.Quellbind.TransmitKey[2], LastWrite(writes, OLVI_QB_TX_KEY + 8));
    EXPECT_EQ(Record()->ApiState.Quellbind.ReceiveKey[3], LastWrite(writes, OLVI_QB_RX_KEY + 12));

    // Again without new defaults: the stored threshold was shifted.
    mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupQuellbind(Handle(), false, true));
    EXPECT_EQ(0x22u | 0xFF00u, LastWrite(WritesSince(mark), OLVI_QB_TX_CONTROL));

    // Off: the modes cleared on both sides.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupQuellbind(Handle(), false, false));
    EXPECT_EQ(0u, m_host.Register(OLVI_QB_TX_CONTROL) & 0x3u);
    EXPECT_EQ(0u, m_host.Register(OLVI_QB_RX_CONTROL) & 0xCu);

    // With the do-not-program flag nothing is written.
    Record()->ApiState.Quellbind.ConfigurationOnly = 1;
    mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupQuellbind(Handle(), false, true));
    EXPECT_TRUE(WritesSince(mark).empty());
}

// One SA entry: address words, SPI, key, salt, mode, action and kind bytes.
KEP_IPSEC_SA_ENTRY Entry(uint32_t Address, uint32_t Spi, uint32_t Mode, uint8_t Action)
{
    KEP_IPSEC_SA_ENTRY e = {};
    e.Words[0] = Address;
    e.Words[4] = Spi;
    for (uint32_t i = 0; i < 4; i++) {
        e.Words[5 + i] = 0x11111111u * (i + 1);
    }
    e.Words[9] = 0xA1B2C3D4u;
    e.Words[10] = Mode;
    e.Words[13] = Action;
    return e;
}

void InstallTable(KEP_ADAPTER_HANDLE Handle, const std::vector<KEP_IPSEC_SA_ENTRY> &Entries)
{
    std::vector<KEP_IPSEC_SA_ENTRY> all(OLVI_IPS_MAX_SA);
    std::copy(Entries.begin(), Entries.end(), all.begin());
    KEP_IPSEC_SA_TABLE header = {};
    header.Entries = all.data();
    header.EnableFlags[0] = 1;
    header.EnableFlags[1] = 1;
    ASSERT_EQ(KEP_SUCCESS, KepSetIpsecSaTable(Handle, &header));
}

TEST_F(OlviOffloadSim, IpsecProgramsTransmitAndReceiveAssociationsUntilAnEmptyEntry)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    ASSERT_NO_FATAL_FAILURE(InstallTable(Handle(), {Entry(0xC0A80001u, 0x100, 2, 0), Entry(0xC0A80002u, 0x200, 1, 0)}));
    const size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupIpsec(Handle(), false, true));
    const std::vector<SimFw1RegisterWrite> writes = WritesSince(mark);
    EXPECT_EQ(0x3u, m_host.Register(OLVI_IPS_ENABLE) & 0x7u);
    // The last association programmed is entry 1.
    EXPECT_EQ(1u, m_host.Register(OLVI_IPS_TX_INDEX) & 0xFFu);
    EXPECT_EQ(0xC0A80002u, LastWrite(writes, OLVI_IPS_TX_ADDRESS));
    EXPECT_EQ(0x200u, LastWrite(writes, OLVI_IPS_TX_SPI));
    EXPECT_EQ(0x200u, LastWrite(writes, OLVI_IPS_RX_SPI));
    EXPECT_EQ(0xD4C3B2A1u, LastWrite(writes, OLVI_IPS_RX_SALT));
    EXPECT_EQ(0x44444444u, LastWrite(writes, OLVI_IPS_RX_KEY + 12));
    // Mode 1 sets bit 2 only; the entry is valid.
    EXPECT_EQ(0x40000004u, LastWrite(writes, OLVI_IPS_RX_CONTROL) & 0x4000000Cu);
    // Two passes of transmit index writes, none for the empty third entry.
    uint32_t indexWrites = 0;
    for (const SimFw1RegisterWrite &w : writes) {
        indexWrites += w.offset == OLVI_IPS_TX_INDEX ? 1u : 0u;
    }
    EXPECT_EQ(2u, indexWrites);

    // Off: both enables clear.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupIpsec(Handle(), false, false));
    EXPECT_EQ(0u, m_host.Register(OLVI_IPS_ENABLE) & 0x3u);
}

TEST_F(OlviOffloadSim, AnIpsecDeleteWithoutAReceiveMatchStopsWithAnError)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    // No receive entries at all (count 0 in 0xB408).
    ASSERT_NO_FATAL_FAILURE(InstallTable(Handle(), {Entry(0xC0A80009u, 0x900, 2, 1)}));
    ASSERT_EQ(KEP_INVALID_PARAMETER, _KepOlviSetupIpsec(Handle(), false, true));
    // The deleted entry stays with its address zeroed, so the next pass
    // programs nothing.
    EXPECT_EQ(0u, Record()->IpsecSaTable.Entries[0].Words[0]);
    EXPECT_EQ(0u, Record()->IpsecSaTable.Entries[0].Words[4]);
    const size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupIpsec(Handle(), false, true));
    EXPECT_EQ(0xDEAD0000u, LastWrite(WritesSince(mark), OLVI_IPS_TX_INDEX));
}

TEST_F(OlviOffloadSim, IpsecIsOnlyForMacId64)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q64));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviSetupIpsec(Handle(), false, true));
    EXPECT_EQ(KEP_SUCCESS, _KepOlviSetupIpsec(Handle(), false, false));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviSetupBcnTagOffload(Handle(), true));
    EXPECT_EQ(256u, KepGetMaxIpsecSaCount(Handle()));
}

TEST_F(OlviOffloadSim, RssSpreadsTheRedirectionTableOverTheQueues)
{
    const struct {
        const char *Name;
        uint32_t MacType;
        uint32_t Queues;
        uint32_t Register0;
        uint32_t Register1;
    } cases[] = {
        {"MAC id 70: four queues", fumo_Q70, 4, 0x03020100u, 0x03020100u},
        {"MAC id 71: two queues", fumo_Q70_flashless, 2, 0x01000100u, 0x01000100u},
        {"MAC id 66: eight queues", fumo_Q64, 8, 0x03020100u, 0x07060504u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        uint32_t queues = 0;
        uint32_t size = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetRssHwSpecs(Handle(), &queues, &size));
        EXPECT_EQ(c.Queues, queues);
        EXPECT_EQ(OLVI_RSS_TABLE_SIZE, size);
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupRss(Handle(), true));
        EXPECT_EQ(c.Register0, m_host.Register(OLVI_REG_RSS_TABLE));
        EXPECT_EQ(c.Register1, m_host.Register(OLVI_REG_RSS_TABLE + 4));
        for (uint32_t e = 0; e < OLVI_RSS_TABLE_SIZE; e++) {
            ASSERT_EQ(e % c.Queues, KepGetRssRedirectionEntry(Handle(), e)) << e;
        }
        EXPECT_EQ(0x330002u, m_host.Register(OLVI_REG_MULTIPLE_RX_QUEUES) & 0x330002u);
        EXPECT_NE(0u, m_host.Register(OLVI_REG_RX_CHECKSUM) & 0x2000u);
        EXPECT_NE(0u, m_host.Register(OLVI_REG_RSS_KEY + 36));
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupRss(Handle(), false));
        EXPECT_EQ(0u, m_host.Register(OLVI_REG_MULTIPLE_RX_QUEUES));
        EXPECT_EQ(0u, m_host.Register(OLVI_REG_RX_CHECKSUM) & 0x2000u);
        m_host.Close();
    }
}

TEST_F(OlviOffloadSim, FiveTupleFiltersFromTheConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q64));
    ASSERT_EQ(8u, KepGetFilterCount(Handle(), KEP_FILTER_KIND_FIVE_TUPLE));
    // Filter 5 holds something before; filter 6 is enabled below.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle(), OLVI_REG_TUPLE_PROTOCOL + 4 * 5, 0x11));
    std::vector<KEP_TUPLE_FILTER_ENTRY> filters(8);
    filters[0].DestinationPort = 0x1234;
    filters[0].Kind = KEP_LAYER4_KIND_UDP;
    filters[0].Queue = 3;
    filters[0].Mask = 0x18;
    filters[0].Priority = 5;
    filters[0].PoolFlag = 1;
    filters[2].DestinationPort = 80;
    filters[2].Kind = KEP_LAYER4_KIND_SCTP;
    filters[2].DisabledFlag = 1;
    KEP_TUPLE_FILTER_CONFIGURATION configuration = {};
    configuration.Filters = filters.data();
    ASSERT_EQ(KEP_SUCCESS, KepSetTupleFilterConfiguration(Handle(), &configuration, true));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTupleFilters(Handle(), true));
    EXPECT_EQ(0x11u | 0x10000000u | 0x100u | (3u << 16), m_host.Register(OLVI_REG_TUPLE_PROTOCOL));
    EXPECT_EQ((5u << 29) | 0x3412u | 0x20000u, m_host.Register(OLVI_REG_TUPLE_PORT));
    EXPECT_EQ(0x81FFFu, m_host.Register(OLVI_REG_TUPLE_CONTROL) & 0x81FFFu);
    // A cleared entry empties its filter; a port 0 entry leaves it as it was.
    EXPECT_EQ(0u, m_host.Register(OLVI_REG_TUPLE_PROTOCOL + 8));
    EXPECT_EQ(0x11u, m_host.Register(OLVI_REG_TUPLE_PROTOCOL + 4 * 5));
    // Off: every filter cleared.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupTupleFilters(Handle(), false));
    EXPECT_EQ(0u, m_host.Register(OLVI_REG_TUPLE_PROTOCOL));
    EXPECT_EQ(0u, m_host.Register(OLVI_REG_TUPLE_PROTOCOL + 4 * 5));
    EXPECT_EQ(0u, m_host.Register(OLVI_REG_TUPLE_CONTROL) & 0x7FFFFu);
}

TEST_F(OlviOffloadSim, SmallFilterOperations)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    // Receive addresses: index 8 reaches the shared code on MAC id 64, 24 does not.
    uint8_t address[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetMacAddress(Handle(), 24, address));
    EXPECT_EQ(KEP_SUCCESS, KepSetMacAddress(Handle(), 8, address));
    // The written entry is valid in pool 0, found there (and by the pool
    // modulo the stride of 2) and nowhere else; an address no entry holds is
    // not present.
    EXPECT_TRUE(KepIsReceiveAddressPresent(Handle(), address, 0));
    EXPECT_TRUE(KepIsReceiveAddressPresent(Handle(), address, 2));
    EXPECT_FALSE(KepIsReceiveAddressPresent(Handle(), address, 1));
    uint8_t other[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x56};
    EXPECT_FALSE(KepIsReceiveAddressPresent(Handle(), other, 0));
    // Wake-up filters and status.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetWakeUpFilters(Handle(), 0x5A));
    EXPECT_EQ(0x5Au, m_host.Register(OLVI_REG_WAKEUP_FILTERS));
    // The status register clears the bits written as ones: a status put
    // straight into the stored register reads back, and the clear empties it.
    uint32_t status = 0;
    ASSERT_TRUE(SimDeviceStoreRegister(SimDeviceOf(SimHostCurrent().adapters.at(0)), OLVI_REG_WAKEUP_STATUS, 0x5A));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviGetWakeUpStatus(Handle(), &status));
    EXPECT_EQ(0x5Au, status);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviClearWakeUpStatus(Handle()));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviGetWakeUpStatus(Handle(), &status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetWakeUpStatus(Handle(), nullptr));
    // Packet context: a change outside the ignored fields sets the changed flag.
    char context[KEP_PACKET_CONTEXT_SIZE] = {};
    std::memcpy(context, Record()->PacketContext, sizeof context);
    context[0] = 0x7F;   // the first 16-bit field is not compared
    context[24] = 0x7F;  // nor, above MAC id 62, the one at byte 24
    Record()->PacketContext[29] = 0;
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(Handle(), context));
    EXPECT_EQ(0, Record()->PacketContext[29]);
    context[10] = 0x01;
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(Handle(), context));
    EXPECT_EQ(1, Record()->PacketContext[29]);
}

TEST_F(OlviOffloadSim, EthertypeAndBcnFiltersOnMacId64)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q61));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupBcnTagOffload(Handle(), true));
    EXPECT_NE(0u, m_host.Register(0x18) & 0x20000000u);
    EXPECT_EQ(0x3u, m_host.Register(OLVI_REG_BCN_CONTROL) & 0x80000003u);
    EXPECT_EQ(0x88860000u, m_host.Register(OLVI_REG_BCN_ETHERTYPE) & 0x88860000u);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetupBcnTagOffload(Handle(), false));
    EXPECT_EQ(0u, m_host.Register(0x18) & 0x20000000u);
    EXPECT_EQ(0u, m_host.Register(OLVI_REG_BCN_CONTROL) & 0x80000003u);
    // The EtherType filter needs the receive queue count of the queue code.
    if (KepGetRxQueueCount(Handle()) == 0) {
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetupEthertypeFilter(Handle(), 1, 2, 0x0800, 1));
        return;
    }
    const uint32_t queues = KepGetRxQueueCount(Handle());
    ASSERT_EQ(KEP_SUCCESS, KepSetupEthertypeFilter(Handle(), 1, 2, 0x0800, 1));
    EXPECT_EQ(0xA4000000u | ((1u % queues) << 16) | 0x0800u, m_host.Register(OLVI_REG_ETHERTYPE_FILTER + 8));
    ASSERT_EQ(KEP_SUCCESS, KepSetupEthertypeFilter(Handle(), 1, 9, OLVI_BCN_ETHERTYPE, 1));
    EXPECT_EQ(0xB4008886u + ((1u % queues) << 16), m_host.Register(OLVI_REG_ETHERTYPE_FILTER + 4));
    EXPECT_EQ(0x88860001u, m_host.Register(OLVI_REG_BCN_ETHERTYPE));
}

} // namespace
