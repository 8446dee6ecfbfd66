// The 40-gigabit port's switch elements, RSS, FCoE filtering, UDP tunnels,
// offload modes, packet-context record and switch loopback, through the
// access layer against the simulated firmware: what the device's registers
// and the firmware's switch hold afterwards.
#include <gtest/gtest.h>

#include <cstring>

#include "dorv_loopback.h"
#include "dorv_module_fixture.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "dorv_switch_ops.h"
#include "kepbytes.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kFirmwareFlags = 0x78001020u;
constexpr uint16_t kSecondGeneration = 0x37D0;
// Bytes 0-3 of the expected hash key. Register checks read them little-endian, so 6D 5A 56 DA is
// 0xDA565A6D in key register 0, and bytes 36-39 fall in register 36 / 4 = 9.
const uint8_t kKeyStart[] = {0x6D, 0x5A, 0x56, 0xDA};
const uint8_t kKeyEnd[] = {0xBE, 0xAC, 0x01, 0xFA}; // bytes 36-39

// Each test starts with an open adapter, and a test that needs another device or clean registers
// calls Restart. The accessors look the simulated device up on every call, so they follow a
// restart, while a pointer kept from before it must not be used.
class DorvRssOffloadTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return m_device; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
    }
    // The asserts in here return only from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Restart(uint16_t Device)
    {
        m_device = Device;
        TearDown();
        ASSERT_NO_FATAL_FAILURE(StartHost(Device));
        ASSERT_EQ(0u, Open(kFirmwareFlags));
    }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    SimFw40 *Fw() const { return SimFw40Of(Device()); }
    // Byte is a byte offset into the VSI context the firmware holds, not a word index; the word is
    // stored little-endian.
    uint16_t VsiWord(uint32_t Byte) const { return KepGetLe16(Fw()->sw.vsiContext + Byte); }

    uint16_t m_device = 0x1572;
};

TEST_F(DorvRssOffloadTest, SwitchElementsFoundAtBringUp)
{
    EXPECT_EQ(SimFw40MacSeid(Fw()), Hw()->mac_seid);
    EXPECT_EQ(SimFw40PfSeid(Fw()), Hw()->pf_seid);
    EXPECT_EQ(SimFw40MainVsiSeid(Fw()), Hw()->main_vsi_seid);
    EXPECT_EQ(SimFw40MainVsiSeid(Fw()), Hw()->vsi_info.seid);
    EXPECT_EQ(SimFw40MacSeid(Fw()), Hw()->vsi_info.uplink_seid);
    EXPECT_FALSE(Hw()->veb_present);
    ASSERT_NE(nullptr, Hw()->switch_element_list);
    // The list starts with a 16-bit element count: three after bring-up, four once the VEB below
    // has been added.
    EXPECT_EQ(3u, KepGetLe16(static_cast<const uint8_t *>(Hw()->switch_element_list)));
    // A VEB the firmware reports is taken, with the PF as its uplink.
    uint16_t veb = 0;
    // The VEB is created by a direct firmware command, and the switch configuration is then read
    // again so that the adapter's own fields can be checked against it.
    ASSERT_EQ(0, dorv_aq_add_veb(Hw(), SimFw40MacSeid(Fw()), Hw()->vsi_info.seid, 1, false, &veb, true, nullptr));
    ASSERT_EQ(0u, _KepDorvGetSwitchConfiguration(Handle()));
    EXPECT_TRUE(Hw()->veb_present);
    EXPECT_EQ(veb, Hw()->veb_seid);
    EXPECT_EQ(Hw()->pf_seid, Hw()->veb_uplink_seid);
    EXPECT_EQ(4u, KepGetLe16(static_cast<const uint8_t *>(Hw()->switch_element_list)));
}

TEST_F(DorvRssOffloadTest, RssByRegistersOnTheFirstGeneration)
{
    const struct {
        const char *name;
        uint32_t tableSize;
        // The second row starts with bits 0 and 1 set as well, to show that only bit 16 changes:
        // 0x10003 becomes 0x3.
        uint32_t controlBefore, controlAfter;
    } rows[] = {
        {"512-entry table sets the table-size bit", 512, 0x0, 0x10000},
        {"128-entry table clears it", 128, 0x10003, 0x3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh device for each row keeps the larger table out of the smaller one's check:
        // register 32 would still hold 0x03020100 from the 512-entry row, where the 128-entry row
        // expects 0.
        ASSERT_NO_FATAL_FAILURE(Restart(0x1572));
        // Set after the restart, because the restart opens the adapter anew, and before the setup,
        // which sizes the table by it.
        Hw()->dev_caps.rss_table_size = row.tableSize;
        SetRegister(DORV_PFQF_CTL_0, row.controlBefore);
        ASSERT_EQ(0u, KepSetupRss(Handle(), 1));
        EXPECT_EQ(row.controlAfter, Register(DORV_PFQF_CTL_0));
        EXPECT_EQ(KepGetLe32(kKeyStart), Register(DORV_PFQF_HKEY(0)));
        EXPECT_EQ(KepGetLe32(kKeyEnd), Register(DORV_PFQF_HKEY(9)));
        // The forty key bytes fill registers 0-9; the remaining three must read zero.
        for (uint32_t n = 10; n < 13; n++) {
            EXPECT_EQ(0u, Register(DORV_PFQF_HKEY(n))) << n;
        }
        // Entry j of register n is (4n + j) mod 8; no register past the table.
        for (uint32_t n = 0; n < row.tableSize / 4; n++) {
            // Four entries per register make low either 0 or 4, so low + 3 never passes 7 and
            // needs no second modulo. Register 1 holds 0x07060504, and register 2 starts again at
            // 0x03020100.
            const uint32_t low = (4 * n) % 8;
            ASSERT_EQ(low | ((low + 1) << 8) | ((low + 2) << 16) | ((low + 3) << 24), Register(DORV_PFQF_HLUT(n)))
                << n;
        }
        EXPECT_EQ(0u, Register(DORV_PFQF_HLUT(row.tableSize / 4)));
        EXPECT_EQ(0x80000000u, Register(DORV_PFQF_HENA_0));
        EXPECT_EQ(0x7A1Eu, Register(DORV_PFQF_HENA_1));
        // The main VSI's queue map: sixteen queues from queue 0.
        EXPECT_EQ(0x0600u, VsiWord(32));
        // Entry 5 is byte 1 of the second table register.
        SetRegister(DORV_PFQF_HLUT(1), 0x44332211);
        // Setup wrote 5 into this entry, so getting 0x22 shows that the value comes from the
        // register and is not computed from the index.
        EXPECT_EQ(0x22u, KepGetRssRedirectionEntry(Handle(), 5));
        ASSERT_EQ(0u, KepSetupRss(Handle(), 0));
        EXPECT_EQ(0u, Register(DORV_PFQF_HENA_0));
        EXPECT_EQ(0u, Register(DORV_PFQF_HENA_1));
    }
}

TEST_F(DorvRssOffloadTest, RssByTheFirmwareOnTheSecondGeneration)
{
    ASSERT_NO_FATAL_FAILURE(Restart(kSecondGeneration));
    ASSERT_EQ(0u, KepSetupRss(Handle(), 1));
    EXPECT_EQ(0, std::memcmp(Fw()->sw.rssKey, kKeyStart, sizeof(kKeyStart)));
    EXPECT_EQ(0, std::memcmp(Fw()->sw.rssKey + 36, kKeyEnd, sizeof(kKeyEnd)));
    for (uint32_t i = 40; i < DORV_AQC_RSS_KEY_SIZE; i++) {
        EXPECT_EQ(0u, Fw()->sw.rssKey[i]) << i;
    }
    // The loop below runs to the firmware's own table size, so a short or empty table would pass
    // it unnoticed without this check.
    ASSERT_EQ(Hw()->dev_caps.rss_table_size, Fw()->sw.rssLut.size());
    EXPECT_TRUE(Fw()->sw.rssLutIsPf);
    for (uint32_t i = 0; i < Fw()->sw.rssLut.size(); i++) {
        ASSERT_EQ(i % 8, Fw()->sw.rssLut[i]) << i;
    }
    // The key register stays zero because the key went through the firmware; the hash enable bits
    // are still set by register on this device.
    EXPECT_EQ(0u, Register(DORV_PFQF_HKEY(0)));
    EXPECT_EQ(0x80000000u, Register(DORV_PFQF_HENA_0));
}

TEST_F(DorvRssOffloadTest, WithoutRssInTheCapabilitiesNothingIsTouched)
{
    uint32_t queues = 0;
    uint32_t table = 0;
    ASSERT_EQ(0u, KepGetRssHwSpecs(Handle(), &queues, &table));
    EXPECT_EQ(8u, queues);
    EXPECT_EQ(512u, table);
    Hw()->dev_caps.rss = false;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetRssHwSpecs(Handle(), &queues, &table));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetupRss(Handle(), 1));
    // RSS was not enabled earlier in this test, so a zero here shows that the refused setup left
    // this enable register alone.
    EXPECT_EQ(0u, Register(DORV_PFQF_HENA_0));
}

TEST_F(DorvRssOffloadTest, OffloadModesSwitchMacConfigurationAndRss)
{
    // Later checks count from this value, so commands sent during bring-up do not matter.
    const uint64_t before = SimFwCommandCount(Device(), SIM_FW40_OPC_SET_MAC_CONFIG);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetOffloadMode(Handle(), DORV_OFFLOAD_RSS)); // nothing supported yet
    ASSERT_EQ(0u, KepInitOffloadCapabilities(Handle()));
    EXPECT_EQ(DORV_SUPPORTED_OFFLOADS, KepGetOffloadCapabilities(Handle()));
    // RSS belongs to the MAC-configuration group as well.
    ASSERT_EQ(0u, KepSetOffloadMode(Handle(), DORV_OFFLOAD_RSS | 0x1));
    // Two requested bits of the same group cost one command, not two.
    EXPECT_EQ(before + 1, SimFwCommandCount(Device(), SIM_FW40_OPC_SET_MAC_CONFIG));
    EXPECT_EQ(0x2600u, Fw()->sw.maxFrameSize);
    EXPECT_NE(0u, Fw()->sw.macParameters);
    EXPECT_EQ(0x8u, Register(0x1E3560) & 0x8u);
    EXPECT_EQ(0x80000000u, Register(DORV_PFQF_HENA_0));
    // Dropping only RSS disables it and leaves the MAC configuration alone.
    ASSERT_EQ(0u, KepSetOffloadMode(Handle(), 0x1));
    EXPECT_EQ(before + 1, SimFwCommandCount(Device(), SIM_FW40_OPC_SET_MAC_CONFIG));
    EXPECT_EQ(0u, Register(DORV_PFQF_HENA_0));
    EXPECT_EQ(0x1u, KepGetOffloadMode(Handle()));
    // The second group sends the configuration without CRC.
    ASSERT_EQ(0u, KepSetOffloadMode(Handle(), 0x1 | 0x10));
    EXPECT_EQ(before + 2, SimFwCommandCount(Device(), SIM_FW40_OPC_SET_MAC_CONFIG));
    EXPECT_EQ(0u, Fw()->sw.macParameters & 0x4u);
}

TEST_F(DorvRssOffloadTest, FcoeReceiveFiltering)
{
    // The register is picked by the main VSI's SEID, four bytes apart, so its address is known
    // only after bring-up.
    const uint32_t queueControl = 0x205800 + 4 * Hw()->main_vsi_seid;
    // Both registers start with ones so that cleared bits show: 0xFF loses bit 2 and becomes 0xFB,
    // while 0xFFFF keeps its upper byte and ends as 0xFF11.
    SetRegister(0x269BA4, 0xFF);
    SetRegister(0x245700, 0xFFFF);
    ASSERT_EQ(0u, KepEnableRxFcoeFiltering(Handle(), true));
    EXPECT_EQ(0x40000u, Register(DORV_PFQF_CTL_0) & 0x40000u);
    EXPECT_EQ(0x30u, Register(DORV_PFQF_HENA_1) & 0x30u);
    EXPECT_EQ(0xFBu, Register(0x269BA4));
    EXPECT_EQ(0xFF11u, Register(0x245700));
    EXPECT_EQ(0x800u, Register(queueControl));
    // Switching off reports not implemented but still clears the two hash enable bits, so this
    // status does not mean that nothing changed.
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepEnableRxFcoeFiltering(Handle(), false));
    EXPECT_EQ(0u, Register(DORV_PFQF_HENA_1) & 0x30u);
}

TEST_F(DorvRssOffloadTest, UdpTunnelPortsAddedAndDeleted)
{
    // Starts at a value other than the expected 0, so the check proves that the call wrote the
    // index.
    uint8_t index = 0xFF;
    ASSERT_EQ(0u, KepAddUdpTunnel(Handle(), 4789, 1, &index));
    EXPECT_EQ(0u, index);
    EXPECT_EQ(4789u, Fw()->sw.udpPorts[0]);
    EXPECT_EQ(1u, Fw()->sw.udpProtocols[0]);
    // A port that is already present is refused; deletion takes the index handed out above, not
    // the port, and fails on an empty slot.
    EXPECT_EQ(KEP_STATUS_CONFIGURATION_FAILED, KepAddUdpTunnel(Handle(), 4789, 1, &index));
    ASSERT_EQ(0u, KepDelUdpTunnel(Handle(), 0));
    EXPECT_EQ(0u, Fw()->sw.udpPorts[0]);
    EXPECT_EQ(KEP_STATUS_CONFIGURATION_FAILED, KepDelUdpTunnel(Handle(), 0));
}

TEST_F(DorvRssOffloadTest, PacketContextChangesAreMarked)
{
    const struct {
        const char *name;
        uint32_t byte;
        // Expected value of byte 29, the changed flag, after the modified record is stored.
        uint8_t changed;
    } rows[] = {
        {"first word ignored", 1, 0},
        {"word at byte 24 ignored", 25, 0},
        {"the changed flag itself ignored: stored as given", 29, 0x5A},
        {"any other byte", 5, 1},
        {"last byte", 35, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The same record twice: the second is no change.
        char record[KEP_PACKET_CONTEXT_SIZE] = {};
        ASSERT_EQ(0u, KepUpdatePacketContextInfo(Handle(), record));
        // The first call may differ from what the previous row left behind and set the flag. The
        // second compares equal and brings it back to 0, the baseline for the one-byte change.
        ASSERT_EQ(0u, KepUpdatePacketContextInfo(Handle(), record));
        EXPECT_EQ(0u, Record()->PacketContext[29]);
        record[row.byte] = 0x5A;
        ASSERT_EQ(0u, KepUpdatePacketContextInfo(Handle(), record));
        EXPECT_EQ(row.changed, Record()->PacketContext[29]);
        // Ignored bytes are still stored, they just do not raise the flag. Byte 29 is left out
        // because the line above has already checked it.
        if (row.byte != 29) {
            EXPECT_EQ(0x5A, Record()->PacketContext[row.byte]);
        }
    }
}

TEST_F(DorvRssOffloadTest, SwitchLoopbackAddsAndRemovesTheVeb)
{
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_SWITCH));
    // Asserted before the set is dereferenced below, since begin() of an empty set must not be
    // read.
    ASSERT_EQ(1u, Fw()->sw.vebs.size());
    EXPECT_EQ(*Fw()->sw.vebs.begin(), Hw()->veb_seid);
    EXPECT_EQ(DORV_VSI_SWITCH_VEB | DORV_VSI_SWITCH_ALLOW_LOOPBACK, VsiWord(2));
    uint32_t mode = 0;
    ASSERT_EQ(0u, _KepDorvGetLoopbackMode(Handle(), &mode));
    EXPECT_EQ(DORV_LOOPBACK_SWITCH, mode);
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_NONE));
    EXPECT_TRUE(Fw()->sw.vebs.empty());
    EXPECT_EQ(0u, Hw()->veb_seid);
    // Only the VEB flag leaves the VSI's switch word; the allow-loopback flag remains, so that
    // flag alone does not mean loopback is on.
    EXPECT_EQ(DORV_VSI_SWITCH_ALLOW_LOOPBACK, VsiWord(2));
    ASSERT_EQ(0u, _KepDorvGetLoopbackMode(Handle(), &mode));
    EXPECT_EQ(DORV_LOOPBACK_NONE, mode);
}
} // namespace
