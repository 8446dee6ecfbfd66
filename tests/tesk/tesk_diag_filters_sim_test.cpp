// The receive filters, MAC security and IPsec set-ups and the small
// diagnostic operations of simulated 10-gigabit adapters, checked at the
// registers they write and, for IPsec, at the device's SA tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_diag.h"
#include "tesk_diag.h"
#include "tesk_diag_filters.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_sim_writes.h"

namespace {

constexpr uint8_t kJ46Bus = 0x43;
constexpr uint8_t kJ47Bus = 0x42;
constexpr uint8_t kJ21Rev0Bus = 0x44;
constexpr uint8_t kJ21Rev1Bus = 0x45;
constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:42:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "register_write_log = yes\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "register_write_log = yes\n"
                         "\n[adapter j21r0]\nfamily = 10g\nlocation = 0000:44:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "revision = 0x00\nregister_write_log = yes\n"
                         "\n[adapter j21r1]\nfamily = 10g\nlocation = 0000:45:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "revision = 0x01\nregister_write_log = yes\n";

using Write = SimFw10RegisterWrite;

class TeskDiagFiltersTest : public TeskOnSimHost {
protected:
    TeskDiagFiltersTest() : TeskOnSimHost(kHost) {}
    static uint32_t Reg(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(Handle, Offset, &value));
        return value;
    }
    static std::vector<Write> Only(const std::vector<Write> &Writes, uint32_t First, uint32_t Last)
    {
        std::vector<Write> kept;
        std::copy_if(Writes.begin(), Writes.end(), std::back_inserter(kept),
                     [&](const Write &w) { return w.offset >= First && w.offset <= Last; });
        return kept;
    }
};

TEST_F(TeskDiagFiltersTest, VlanFilteringAcceptsAllButItsTwoHoles)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x5088, 0xFFFFFFFFu));
    ASSERT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle, true));
    // Bits 28-16 kept, the 802.1Q EtherType and the filter enable.
    EXPECT_EQ(0x5FFF8100u, Reg(handle, 0x5088));
    EXPECT_EQ(0x40000000u, Reg(handle, 0x1000 + 0x28) & 0x40000000u);
    struct Case {
        uint32_t Id;
        bool Enabled;
    };
    for (const Case &c : {Case{0, true}, Case{31, true}, Case{32, false}, Case{63, false}, Case{64, true},
                          Case{4064, false}, Case{4065, true}, Case{4094, false}, Case{4095, true},
                          Case{4096 + 40, false}}) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(c.Enabled, KepIsVlanIdEnabled(handle, c.Id));
    }
    ASSERT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle, false));
    EXPECT_EQ(0x1FFF8100u, Reg(handle, 0x5088));
    EXPECT_EQ(0u, Reg(handle, 0x1000 + 0x28) & 0x40000000u);
    EXPECT_FALSE(KepIsVlanIdEnabled(handle, 100));
}

TEST_F(TeskDiagFiltersTest, PoolsAddressesAndPromiscuousBits)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    uint32_t pools = 0, queues = 0;
    bool flag = false;
    ASSERT_EQ(KEP_SUCCESS, KepGetQorvixPoolInfo(handle, &pools, &queues, &flag));
    EXPECT_EQ(64u, pools);
    EXPECT_EQ(2u, queues);
    EXPECT_TRUE(flag);
    // With RSS mode 4 configured: the queue mode, the pool enables, each
    // address given its pool, the per-pool type registers.
    const KEP_QORVIX_RSS_CONFIGURATION rss = {1, 4, 0};
    ASSERT_EQ(KEP_SUCCESS, KepSetQorvixRssConfiguration(handle, &rss));
    const std::vector<Write> writes = TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableQorvix(handle, true)); });
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ((std::vector<Write>{{0x5818, 0xA}, {0x51B0, 1}, {0x51E0, 0xFFFFFFFF}, {0x51E4, 0xFFFFFFFF}}),
              std::vector<Write>(writes.begin(), writes.begin() + 4));
    // Entry 70 of 128 is in pool 6, entry 100 in pool 36.
    EXPECT_EQ(0x40u, Reg(handle, 0xA600 + 8 * 70));
    EXPECT_EQ(0u, Reg(handle, 0xA604 + 8 * 70));
    EXPECT_EQ(0u, Reg(handle, 0xA600 + 8 * 100));
    EXPECT_EQ(0x10u, Reg(handle, 0xA604 + 8 * 100));
    EXPECT_EQ(0x80000000u, Reg(handle, 0x5480 + 4 * 3));
    EXPECT_EQ(0x80000000u, Reg(handle, 0xEA00 + 4 * 63));
    // An address written and read back with its pool mask and valid flag.
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x5E};
    ASSERT_EQ(KEP_SUCCESS, KepSetReceiveAddress(handle, address, 70));
    uint8_t back[6] = {};
    uint64_t pool = 0;
    bool valid = false;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReadReceiveAddress(handle, 70, back, &pool, &valid));
    EXPECT_EQ(0, std::memcmp(address, back, 6));
    EXPECT_TRUE(valid);
    EXPECT_EQ(0x40u, pool & 0x40u);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadReceiveAddress(handle, KepGetReceiveAddressCount(handle), back, &pool,
                                                                &valid));
    // Through the access layer's 32-bit pool word: entry 100's pool 36 lies
    // in the high half, which the word does not carry.
    uint32_t word = 0xFFFFFFFFu;
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveAddress(handle, 100, back, &word, &valid));
    EXPECT_EQ(0u, word);
    // The search: pool 12 by division by the stride 2 is pool bit 6.
    EXPECT_TRUE(KepIsReceiveAddressPresent(handle, address, 6 * 2));
    uint8_t other[6] = {0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x5F};
    EXPECT_FALSE(KepIsReceiveAddressPresent(handle, other, 6 * 2));
    // Promiscuous bits 9, 8, 10 from mode bits 0, 1, 2; bad packets bit 1.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x5080, 0x1));
    ASSERT_EQ(KEP_SUCCESS, KepSetPromiscuousMode(handle, 5));
    EXPECT_EQ(0x601u, Reg(handle, 0x5080));
    ASSERT_EQ(KEP_SUCCESS, KepSetStoreBadPackets(handle, true));
    EXPECT_EQ(0x603u, Reg(handle, 0x5080));
    ASSERT_EQ(KEP_SUCCESS, KepSetPromiscuousMode(handle, 2));
    EXPECT_EQ(0x103u, Reg(handle, 0x5080));
    ASSERT_EQ(KEP_SUCCESS, KepEnableQorvix(handle, false));
    EXPECT_EQ(0u, Reg(handle, 0x51B0));
    EXPECT_EQ(0x2u, Reg(handle, 0x5818));
}

TEST_F(TeskDiagFiltersTest, RssFillsTheRedirectionTableByGeneration)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Dwords;
    };
    for (const Case &c : {Case{"J46: 128 entries", kJ46Bus, 32}, Case{"J47: 512 entries", kJ47Bus, 128}}) {
        SCOPED_TRACE(c.What);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        KEP_ADAPTER_HANDLE handle = adapter.Handle;
        const KEP_QORVIX_RSS_CONFIGURATION rss = {1, 4, 0};
        ASSERT_EQ(KEP_SUCCESS, KepSetQorvixRssConfiguration(handle, &rss));
        const std::vector<Write> writes = TeskWritesOf(c.Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetupRss(handle, 1)); });
        std::vector<Write> table = Only(writes, 0x5C00, 0x5C7C);
        const std::vector<Write> high = Only(writes, 0xEE80, 0xEE80 + 4 * 95);
        table.insert(table.end(), high.begin(), high.end());
        ASSERT_EQ(c.Dwords, table.size());
        for (uint32_t i = 0; i < c.Dwords; i++) {
            EXPECT_EQ(0x03020100u, table[i].value) << i;
        }
        for (uint32_t e : {0u, 1u, 6u, 127u}) {
            EXPECT_EQ(e % 4, KepGetRssRedirectionEntry(handle, e));
        }
        // The default key, first byte lowest, the queue mode with RSS on.
        EXPECT_EQ(0xDA565A6Du, Reg(handle, 0x5C80));
        EXPECT_EQ(0xFA01ACBEu, Reg(handle, 0x5CA4));
        EXPECT_EQ(0x338001u, Reg(handle, 0x5818));
        EXPECT_EQ(0x2000u, Reg(handle, 0x5000) & 0x2000u);
        ASSERT_EQ(KEP_SUCCESS, KepSetupRss(handle, 0));
        EXPECT_EQ(0u, Reg(handle, 0x5818));
        EXPECT_EQ(0u, Reg(handle, 0x5000) & 0x2000u);
    }
}

TEST_F(TeskDiagFiltersTest, FiveTupleFiltersAreWrittenByteSwapped)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    // Without a configuration enabling is refused.
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepTeskSetupTupleFilters(handle, true));
    std::vector<KEP_TUPLE_FILTER_ENTRY> filters(KepGetFilterCount(handle, KEP_FILTER_KIND_FIVE_TUPLE));
    ASSERT_GE(filters.size(), 3u);
    filters[0] = {0x0A000001, 0x0A000002, 0x1234, 0x5678, 1, 5, 0x3, 2, 1, 0, 0, 0};
    filters[1] = {0, 0x0A000003, 1, 2, 2, 6, 0, 1, 0, 0, 0, 0}; // source 0: skipped
    filters[2] = {0xC0A80001, 0, 7, 8, 0, 0x7F, 0x1F, 7, 0, 0, 0, 0};
    KEP_TUPLE_FILTER_CONFIGURATION configuration = {};
    configuration.Filters = filters.data();
    ASSERT_EQ(KEP_SUCCESS, KepSetTupleFilterConfiguration(handle, &configuration, true));
    // An earlier filter 1 survives the skipped entry.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0xE004, 0x11111111));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0xE808, 0xF01FFFFF));
    const std::vector<Write> writes =
        TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, _KepTeskSetupTupleFilters(handle, true)); });
    EXPECT_EQ((std::vector<Write>{{0xE000, 0x0100000A}, {0xE200, 0x0200000A}, {0xE400, 0x78563412},
                                  {0xE600, 0xC6000009}, {0xE800, 0x00A00000},
                                  {0xE008, 0x0100A8C0}, {0xE208, 0}, {0xE408, 0x08000700},
                                  {0xE608, 0x7E00001C}, {0xE808, 0xFFFFFFFF}}),
              writes);
    EXPECT_EQ(0x11111111u, Reg(handle, 0xE004));
    // A disabled entry and switching off clear the filter's registers.
    filters[0].DisabledFlag = 1;
    configuration.ClearFirst = 0;
    ASSERT_EQ(KEP_SUCCESS, KepSetTupleFilterConfiguration(handle, &configuration, true));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupTupleFilters(handle, true));
    EXPECT_EQ(0u, Reg(handle, 0xE000));
    EXPECT_EQ(0u, Reg(handle, 0xE800));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupTupleFilters(handle, false));
    EXPECT_EQ(0u, Reg(handle, 0xE008));
    EXPECT_EQ(0xF01FFFFFu, Reg(handle, 0xE808));
}

TEST_F(TeskDiagFiltersTest, EthertypeFiltersAndReceiveFilterModes)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    // Filter index 9 of 8 filters programs filter 1; queue 130 wraps by the queue count.
    const uint32_t queues = KepGetRxQueueCount(handle);
    ASSERT_GT(queues, 0u);
    EXPECT_EQ((std::vector<Write>{{0x512C, 0x80008886},
                                  {0xEC04, 0x80000000u | ((130 % queues) << 16)}}),
              TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetupEthertypeFilter(handle, 130, 9, 0x0800, 1)); }));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x4A90, 0x80001200));
    const std::vector<Write> bcn =
        TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetupEthertypeFilter(handle, 2, 0, 0x8886, 1)); });
    EXPECT_EQ((std::vector<Write>{{0x8B00, 0x88860000}, {0x4A90, 0x000012FF}, {0x5128, 0x90008886},
                                  {0xEC00, 0x80020000}}),
              bcn);
    EXPECT_EQ((std::vector<Write>{{0x8B00, 0}, {0x4A90, 0}, {0x5128, 0}}),
              TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetupEthertypeFilter(handle, 2, 0, 0x8886, 0)); }));
    // The filter modes: all three masks first, then the chosen mode.
    const std::vector<Write> modes = TeskWritesOf(
        kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, _KepTeskSetupReceiveFilterModes(handle, 0x20000000u, true)); });
    ASSERT_EQ(5u, modes.size());
    EXPECT_EQ((std::vector<Write>{{0x5B84, 0x7FFFFFFF}, {0x5B8C, 0x7FFFFFFF}, {0x5B04, 0x7FFFFFFF}, {0x5B88, 1}}),
              std::vector<Write>(modes.begin(), modes.begin() + 4));
    EXPECT_EQ(0x5B8Cu, modes[4].offset);
    const uint32_t field = (modes[4].value >> 19) & 0xF;
    EXPECT_TRUE(field >= 1 && field <= 15);
    EXPECT_EQ(0x80003263u, modes[4].value & ~(0xFu << 19));
    uint32_t first = 0, second = 0, number = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetTagParserConfig(handle, 0x20000000u, &first, &second, &number, nullptr, nullptr));
    EXPECT_EQ(1u, first);
    EXPECT_EQ(modes[4].value, second);
    EXPECT_EQ(19u, number);
}

TEST_F(TeskDiagFiltersTest, MacSecurityProgramsBothEnginesWithoutLoggingKeys)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    uint8_t mac[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, mac));
    const uint32_t low = mac[0] | mac[1] << 8 | mac[2] << 16 | static_cast<uint32_t>(mac[3]) << 24;
    const uint32_t high = static_cast<uint32_t>(mac[4] | mac[5] << 8);
    const std::vector<Write> writes =
        TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, _KepTeskSetupQuellbind(handle, true, true)); });
    KEP_QUELLBIND_CONFIGURATION configuration = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetQuellbindConfiguration(handle, &configuration));
    std::vector<Write> expected = {{0x8800, 0}, {0x8D00, 0}, {0x8A04, 0xFFFF22}, {0x8A08, low}, {0x8A0C, high},
                                   {0x8A10, 0x8}, {0x8A14, 0x01000000}};
    for (uint32_t i = 0; i < 4; i++) {
        expected.push_back({0x8A1C + 4 * i, configuration.TransmitKey[i]});
    }
    expected.insert(expected.end(), {{0x8F04, 0x88}, {0x8F08, low}, {0x8F0C, high}, {0x8F10, 4}, {0x8F14, 1},
                                     {0x8F18, 0x1000000}});
    for (uint32_t i = 0; i < 4; i++) {
        expected.push_back({0x8F20 + 4 * i, configuration.ReceiveKey[i]});
    }
    EXPECT_EQ(expected, writes);
    // The threshold went in without its low byte and dropped by it.
    EXPECT_EQ(0xFFFFu, configuration.PacketNumberThreshold);
    // Configuration only: the two security controls and nothing else.
    configuration.ConfigurationOnly = 1;
    ASSERT_EQ(KEP_SUCCESS, KepSetQuellbindConfiguration(handle, &configuration));
    EXPECT_EQ((std::vector<Write>{{0x8800, 0}, {0x8D00, 0}}),
              TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, _KepTeskSetupQuellbind(handle, false, true)); }));
    // Off: the mode bits of both controls cleared.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupQuellbind(handle, false, false));
    EXPECT_EQ(0u, Reg(handle, 0x8A04) & 0x3u);
    EXPECT_EQ(0u, Reg(handle, 0x8F04) & 0xCu);
}

// SA entry words as the access layer keeps them.
KEP_IPSEC_SA_ENTRY Sa(uint32_t Address, uint32_t Spi, uint32_t KeyBase, uint32_t Mode, uint8_t Action = 0,
                      uint8_t Decrypt = 0)
{
    KEP_IPSEC_SA_ENTRY sa = {};
    sa.Words[0] = Address;
    sa.Words[4] = Spi;
    for (uint32_t i = 0; i < 4; i++) {
        sa.Words[5 + i] = KeyBase + i;
    }
    sa.Words[9] = 0x5A17;
    sa.Words[10] = Mode;
    sa.Words[13] = static_cast<uint32_t>(Action) | static_cast<uint32_t>(Decrypt) << 8;
    return sa;
}

class TeskDiagIpsecTest : public TeskDiagFiltersTest {
protected:
    void Load(KEP_ADAPTER_HANDLE Handle, const std::vector<KEP_IPSEC_SA_ENTRY> &Entries, bool ClearFirst)
    {
        std::vector<KEP_IPSEC_SA_ENTRY> table(KepGetMaxIpsecSaCount(Handle));
        std::copy(Entries.begin(), Entries.end(), table.begin());
        KEP_IPSEC_SA_TABLE header = {};
        header.Entries = table.data();
        header.EntryCount = static_cast<uint16_t>(Entries.size());
        header.EnableFlags[0] = 1;
        header.EnableFlags[1] = 1;
        header.EnableFlags[2] = ClearFirst ? 1 : 0;
        ASSERT_EQ(KEP_SUCCESS, KepSetIpsecSaTable(Handle, &header));
    }
    static std::vector<uint32_t> Entry(uint32_t Table, uint32_t Index)
    {
        return SimFw10IpsecEntry(TeskSimDevice(kJ46Bus), Table, Index);
    }
};

TEST_F(TeskDiagIpsecTest, SasLoadIntoTheDeviceTables)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    // Two SAs on one address, one on another.
    Load(handle, {Sa(0xC0A80101, 0x100, 0x1000, 2, 0, 1), Sa(0xC0A80101, 0x200, 0x2000, 1), Sa(0x0A000001, 0x300, 0x3000, 0)},
         true);
    EXPECT_EQ(3u, KepGetIpsecSaCount(handle, nullptr) - 1);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupIpsec(handle, false, true));
    EXPECT_EQ(4u, Reg(handle, 0x8800));
    EXPECT_EQ(21u, Reg(handle, 0x8808));
    EXPECT_EQ(1u, Reg(handle, 0x8900) & 1u);
    EXPECT_EQ(1u, Reg(handle, 0x8E00) & 1u);
    // Transmit entries by SA index: key words then the salt.
    EXPECT_EQ((std::vector<uint32_t>{0x2000, 0x2001, 0x2002, 0x2003, 0x5A17}), Entry(0, 1));
    // Receive: the addresses byte-swapped, one entry each.
    EXPECT_EQ((std::vector<uint32_t>{0x0101A8C0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 0));
    EXPECT_EQ((std::vector<uint32_t>{0x0100000A, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 1));
    // SPI entries: the SPI byte-swapped and the address entry they use.
    EXPECT_EQ((std::vector<uint32_t>{0x00010000, 0}), Entry(TESK_IPSEC_TABLE_SPI, 0));
    EXPECT_EQ((std::vector<uint32_t>{0x00020000, 0}), Entry(TESK_IPSEC_TABLE_SPI, 1));
    EXPECT_EQ((std::vector<uint32_t>{0x00030000, 1}), Entry(TESK_IPSEC_TABLE_SPI, 2));
    // Key entries: key, salt, mode word (decrypt bit 4, mode field, valid).
    EXPECT_EQ((std::vector<uint32_t>{0x1000, 0x1001, 0x1002, 0x1003, 0x5A17, 0x1D}), Entry(TESK_IPSEC_TABLE_KEY, 0));
    EXPECT_EQ((std::vector<uint32_t>{0x2000, 0x2001, 0x2002, 0x2003, 0x5A17, 0x5}), Entry(TESK_IPSEC_TABLE_KEY, 1));
    EXPECT_EQ(0x1u, Entry(TESK_IPSEC_TABLE_KEY, 2)[5]);

    // Removing one of the two SAs of an address keeps the address; removing
    // the last one frees it.
    Load(handle, {Sa(0xC0A80101, 0x200, 0x2000, 1, 1)}, false);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupIpsec(handle, false, true));
    EXPECT_EQ((std::vector<uint32_t>{0x0101A8C0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 0));
    EXPECT_EQ(0u, Entry(TESK_IPSEC_TABLE_SPI, 1)[0]);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_KEY, 1));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0}), Entry(0, 0)); // a removed SA's transmit key is cleared
    Load(handle, {Sa(0xC0A80101, 0x100, 0x1000, 2, 1)}, false);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupIpsec(handle, false, true));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 0));
    EXPECT_EQ(0u, Entry(TESK_IPSEC_TABLE_SPI, 0)[0]);
    // Off: both engines stop.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetupIpsec(handle, false, false));
    EXPECT_EQ(0u, Reg(handle, 0x8900) & 1u);
    EXPECT_EQ(0u, Reg(handle, 0x8E00) & 1u);
}

// The set-up's steps one by one on the device's tables: the transmit entry,
// a receive SA added (address, SPI and key entries) and its key rewritten
// and cleared, a second SA on the same address sharing the address entry,
// and the removals.
TEST_F(TeskDiagIpsecTest, TheSaStepsWriteTheDeviceTables)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskClearIpsecTables(handle));

    _KepTeskStoreTxSa(handle, Sa(0xC0A80101, 0x100, 0x1000, 2), 3);
    EXPECT_EQ((std::vector<uint32_t>{0x1000, 0x1001, 0x1002, 0x1003, 0x5A17}), Entry(0, 3));
    _KepTeskStoreTxSa(handle, Sa(0xC0A80101, 0x100, 0x1000, 2, 1), 3); // a remove action clears it
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0}), Entry(0, 3));

    uint32_t used = 0;
    const KEP_IPSEC_SA_ENTRY first = Sa(0xC0A80101, 0x100, 0x1000, 2, 0, 1);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskAddRxSa(handle, &used, first));
    EXPECT_EQ(1u, used);
    EXPECT_EQ((std::vector<uint32_t>{0x0101A8C0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 0));
    EXPECT_EQ((std::vector<uint32_t>{0x00010000, 0}), Entry(TESK_IPSEC_TABLE_SPI, 0));
    EXPECT_EQ((std::vector<uint32_t>{0x1000, 0x1001, 0x1002, 0x1003, 0x5A17, 0x1D}), Entry(TESK_IPSEC_TABLE_KEY, 0));
    EXPECT_EQ(1u, _KepTeskFindFreeRxSpiEntry(handle));
    // Adding it again finds its entries and changes nothing.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskAddRxSa(handle, &used, first));
    EXPECT_EQ(1u, used);
    EXPECT_EQ(1u, _KepTeskFindFreeRxSpiEntry(handle));
    // The key entry alone: rewritten with another mode, then cleared.
    _KepTeskStoreRxSaKey(handle, Sa(0xC0A80101, 0x100, 0x7000, 0), 0, false);
    EXPECT_EQ((std::vector<uint32_t>{0x7000, 0x7001, 0x7002, 0x7003, 0x5A17, 0x1}), Entry(TESK_IPSEC_TABLE_KEY, 0));
    _KepTeskStoreRxSaKey(handle, first, 0, true);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_KEY, 0));
    _KepTeskStoreRxSaKey(handle, first, 0, false);

    // A second SA of the same address takes the next free SPI entry.
    KEP_IPSEC_SA_ENTRY second = Sa(0xC0A80101, 0x200, 0x2000, 1);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskAddRxSa(handle, &used, second));
    EXPECT_EQ(1u, used);
    EXPECT_EQ((std::vector<uint32_t>{0x00020000, 0}), Entry(TESK_IPSEC_TABLE_SPI, 1));
    EXPECT_EQ((std::vector<uint32_t>{0x2000, 0x2001, 0x2002, 0x2003, 0x5A17, 0x5}), Entry(TESK_IPSEC_TABLE_KEY, 1));

    // Removing it keeps the address the first still uses, and clears the SA.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskRemoveRxSa(handle, &used, &second));
    EXPECT_EQ(1u, used);
    EXPECT_EQ((std::vector<uint32_t>{0x0101A8C0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 0));
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), Entry(TESK_IPSEC_TABLE_SPI, 1));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_KEY, 1));
    EXPECT_EQ(0u, second.Words[5]);
    // Removing the last SA of the address frees the address entry too.
    KEP_IPSEC_SA_ENTRY last = first;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskRemoveRxSa(handle, &used, &last));
    EXPECT_EQ(0u, used);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 0));
    EXPECT_EQ(0u, _KepTeskFindFreeRxSpiEntry(handle));
}

TEST_F(TeskDiagIpsecTest, EmptyFirstEntryAndAFullAddressTable)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    // A first entry with an all-zero key programs nothing.
    KEP_IPSEC_SA_ENTRY keyless = Sa(0x01020304, 0x10, 0, 2);
    std::fill(&keyless.Words[5], &keyless.Words[9], 0u);
    Load(handle, {keyless, Sa(0x01020305, 0x11, 0x10, 2)}, false);
    const std::vector<Write> none =
        TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, _KepTeskSetupIpsec(handle, false, true)); });
    EXPECT_EQ((std::vector<Write>{{0x8800, 4}, {0x8808, 21}, {0x8D00, 0}, {0x8900, 1}, {0x8E00, 1}}), none);
    // 129 distinct addresses: the 129th finds the address table full.
    std::vector<KEP_IPSEC_SA_ENTRY> many;
    for (uint32_t i = 0; i < 129; i++) {
        many.push_back(Sa(0x0A000000 + i + 1, 0x1000 + i, 0x100 * (i + 1), 2));
    }
    Load(handle, many, true);
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepTeskSetupIpsec(handle, false, true));
    EXPECT_EQ((std::vector<uint32_t>{0x8000000A, 0, 0, 0}), Entry(TESK_IPSEC_TABLE_IP, 127));
    EXPECT_EQ(0u, Entry(TESK_IPSEC_TABLE_SPI, 128)[0]);
}

TEST_F(TeskDiagFiltersTest, SmallOperationsWriteTheirRegisters)
{
    TeskOpenedAdapter adapter(kJ47Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    struct Case {
        const char *What;
        std::function<void()> Run;
        std::vector<Write> Writes;
    };
    const Case cases[] = {
        {"wake-up filters", [&] { EXPECT_EQ(KEP_SUCCESS, KepSetWakeUpFilters(handle, 0x1F)); }, {{0x5808, 0x1F}}},
        {"wake-up status cleared", [&] { EXPECT_EQ(KEP_SUCCESS, KepClearWakeUpStatus(handle)); }, {{0x5810, 0xFFFFFFFF}}},
        {"double VLAN on", [&] { EXPECT_EQ(KEP_SUCCESS, KepSetDoubleVlan(handle, true)); },
         {{0x4A80, Reg(handle, 0x4A80) | 0x8}, {0x18, Reg(handle, 0x18) | 0x04000000}}},
        {"double VLAN on again", [&] { EXPECT_EQ(KEP_SUCCESS, KepSetDoubleVlan(handle, true)); }, {}},
        {"SIA tag parser", [&] { EXPECT_EQ(KEP_SUCCESS, KepSetSiaTagParserConfig(handle, 0x11, 0)); }, {{0x5B00, 0x11}}},
        {"VXLAN port", [&] { EXPECT_EQ(KEP_SUCCESS, _KepConfigureVxlanUdpPortHandle(handle, 4789)); }, {{0x507C, 4789}}},
        {"FCoE legacy", [&] { EXPECT_EQ(KEP_SUCCESS, KepSetFcoeLegacyMode(handle, true)); }, {{0xED00, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Writes, TeskWritesOf(kJ47Bus, c.Run));
    }
    uint32_t status = 0;
    // The status register clears the bits written as ones: the status goes
    // straight into the stored register.
    Store(kJ47Bus, 0x5810, 0x42);
    ASSERT_EQ(KEP_SUCCESS, KepGetWakeUpStatus(handle, &status));
    EXPECT_EQ(0x42u, status);
    EXPECT_NE(KEP_SUCCESS, KepGetWakeUpStatus(handle, nullptr));
    // FCoE filtering on a J47: 64 redirection entries cycling 0-7, then the
    // filter, control and enable; off answers 1 by design.
    const std::vector<Write> fcoe =
        TeskWritesOf(kJ47Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableRxFcoeFiltering(handle, true)); });
    ASSERT_EQ(67u, fcoe.size());
    EXPECT_EQ((Write{0xED10 + 4 * 63, 7}), fcoe[63]);
    EXPECT_EQ((Write{0x5130, 0x88008906}), fcoe[64]);
    EXPECT_EQ((Write{0xED00, 1}), fcoe[66]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepEnableRxFcoeFiltering(handle, false));
    EXPECT_EQ(0u, Reg(handle, 0xED10 + 4 * 9));
    // The offload word by generation, and the packet-buffer and queue-memory
    // ranges in dwords.
    EXPECT_EQ(0x5FFFE05Du, KepGetOffloadCapabilities(handle));
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    uint32_t start = 0, end = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskGetPacketBufferRegion(handle, 2, &start, &end));
    EXPECT_EQ(interface->RxPacketBufferSize / 4, start);
    EXPECT_EQ((interface->RxPacketBufferSize + interface->TxPacketBufferSize) / 4, end);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepTeskGetPacketBufferRegion(handle, 3, &start, &end));
    ASSERT_EQ(KEP_SUCCESS, KepGetQueueMemoryRange(handle, true, &start, &end));
    EXPECT_EQ(interface->RxQueueMemorySize / 4, start);
    EXPECT_EQ((interface->RxQueueMemorySize + interface->TxQueueMemorySize) / 4, end);
}

TEST_F(TeskDiagFiltersTest, PacketContextMarksAChangedContextAndSaCountFindsTheFirstGap)
{
    TeskOpenedAdapter adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    char context[KEP_PACKET_CONTEXT_SIZE] = {};
    context[2] = 14;
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle, context));
    EXPECT_EQ(1, _KepTeskGetAdapter(handle)->PacketContext[29]); // a new context
    // Only flags, payload length and the per-packet byte changed: kept as given.
    context[0] = 0x11;
    context[1] = 0x2;
    context[24] = 100;
    context[29] = 0;
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle, context));
    EXPECT_EQ(0, _KepTeskGetAdapter(handle)->PacketContext[29]);
    EXPECT_EQ(100, _KepTeskGetAdapter(handle)->PacketContext[24]);
    // SA count: no table answers 0, an empty first entry 1, a full table its size.
    EXPECT_EQ(0u, KepGetIpsecSaCount(handle, nullptr));
    const uint32_t size = KepGetMaxIpsecSaCount(handle);
    std::vector<KEP_IPSEC_SA_ENTRY> table(size);
    KEP_IPSEC_SA_TABLE header = {};
    header.Entries = table.data();
    ASSERT_EQ(KEP_SUCCESS, KepSetIpsecSaTable(handle, &header));
    EXPECT_EQ(1u, KepGetIpsecSaCount(handle, nullptr));
    for (auto &entry : table) {
        entry.Words[4] = 1;
    }
    ASSERT_EQ(KEP_SUCCESS, KepSetIpsecSaTable(handle, &header));
    EXPECT_EQ(size, KepGetIpsecSaCount(handle, nullptr));
}

// The first J21 parts (PCI revision 0) switch pools on with their own
// sequence: the promiscuous bits off, the pool control and the DMA bit,
// and no pool written into the receive-address entries; later revisions
// take the J21 form that gives each entry its pool.
TEST_F(TeskDiagFiltersTest, J21RevisionZeroEnablesPoolsItsOwnWay)
{
    constexpr uint32_t kFilterControl = 0x5080, kPoolControl = 0x581C, kDmaControl = 0x2F00;
    {
        SCOPED_TRACE("revision 0");
        TeskOpenedAdapter adapter(kJ21Rev0Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, kFilterControl, 0x702));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, kPoolControl, 0x2));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, kDmaControl, 0x1));
        auto writes = TeskWritesOf(kJ21Rev0Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableQorvix(adapter.Handle, true)); });
        EXPECT_EQ((std::vector<Write>{{kFilterControl, 0x402}, {kPoolControl, 0x1}, {kDmaControl, 0x21}}), writes);
        writes = TeskWritesOf(kJ21Rev0Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableQorvix(adapter.Handle, false)); });
        EXPECT_EQ((std::vector<Write>{{kPoolControl, 0x0}, {kDmaControl, 0x1}}), writes);
    }
    {
        SCOPED_TRACE("revision 1");
        TeskOpenedAdapter adapter(kJ21Rev1Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, kFilterControl, 0x702));
        const auto writes =
            TeskWritesOf(kJ21Rev1Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableQorvix(adapter.Handle, true)); });
        ASSERT_GT(writes.size(), 2u);
        EXPECT_EQ(kPoolControl, writes[0].offset);
        EXPECT_EQ(kDmaControl, writes[1].offset);
        EXPECT_TRUE(Only(writes, kFilterControl, kFilterControl).empty());
        EXPECT_EQ(0x702u, Reg(adapter.Handle, kFilterControl));
    }
}

} // namespace
