// Switch, filter, LLDP and receive-control commands of the 40-gigabit shared
// code against the simulated firmware: what each command carries (its
// flags, parameter bytes and buffer as the firmware receives them), the
// argument checks that send nothing, and what the firmware keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dorv_devids.h"
#include "dorv_module_fixture.h"
#include "dorv_rx_ctl.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kFirmwareFlags = 0x78001020u;

// Each test calls the shared code through Hw() and then looks at the far side of the queue: the
// last request the simulated firmware got for an opcode, how often it was sent, and the switch
// state in Fw()->sw.
class DorvSwitchCommandsTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
        // Cleared after Open, so that a test can expect a count of 0 or 1 without allowing for
        // commands sent while the adapter was opened.
        SimFwClearCommandLog(Device());
    }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    SimFw40 *Fw() const { return SimFw40Of(Device()); }
    uint16_t Vsi() const { return SimFw40MainVsiSeid(Fw()); }
    // One request is held per opcode, so a test has to check a command before it sends the same
    // opcode again. The reference points into the simulator's record, not to a copy.
    const SimFw40Request &Sent(uint16_t Opcode) { return Fw()->lastRequests[Opcode]; }
    uint16_t SentFlags(uint16_t Opcode) { return KepGetLe16(Sent(Opcode).descriptor); }
    // Byte is counted from the start of the descriptor and the word is read low byte first: Byte
    // 16 reads bytes 16 and 17.
    uint16_t Sent16(uint16_t Opcode, uint32_t Byte) { return KepGetLe16(Sent(Opcode).descriptor + Byte); }
    uint64_t Count(uint16_t Opcode) { return SimFwCommandCount(Device(), Opcode); }
};

// Unicast MAC/VLAN entries with a few multicast ones among them.
std::vector<uint8_t> MacEntries(uint16_t Count)
{
    // The bytes after each address stay zero, so a flag seen later in a sent entry was put there
    // by the call under test.
    std::vector<uint8_t> entries(Count * DORV_AQC_MACVLAN_ENTRY_SIZE, 0);
    for (uint16_t i = 0; i < Count; i++) {
        uint8_t *entry = entries.data() + i * DORV_AQC_MACVLAN_ENTRY_SIZE;
        // The lowest bit of the first byte marks a group address in Ethernet, so 0x01 is multicast
        // and 0x02 is not. Entries 0, 3, 6 and so on get 0x01. The index in the last two bytes
        // keeps the addresses distinct, which the count of kept filters needs.
        const uint8_t address[6] = {static_cast<uint8_t>(i % 3 == 0 ? 0x01 : 0x02), 0x1B, 0x21, 0x00,
                                    static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
        std::memcpy(entry, address, 6);
    }
    return entries;
}

TEST_F(DorvSwitchCommandsTest, MacVlanFiltersCarryTheirFlagsAndMulticastMarks)
{
    // An entry is 16 bytes: 32 make 512 and 33 make 528. The two expected words differ by 0x0200
    // alone, so the rows pin the limit at 512 bytes.
    const struct {
        const char *name;
        uint16_t count;
        uint16_t flags;
    } rows[] = {
        {"32 entries fill 512 bytes", 32, 0x3400},
        {"33 entries need the large-buffer flag", 33, 0x3600},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> entries = MacEntries(row.count);
        ASSERT_EQ(0, dorv_aq_add_macvlan(Hw(), Vsi(), entries.data(), row.count, nullptr));
        EXPECT_EQ(row.flags, SentFlags(DORV_AQC_OPC_ADD_MACVLAN));
        EXPECT_EQ(row.count, Sent16(DORV_AQC_OPC_ADD_MACVLAN, 16));
        EXPECT_EQ(Vsi() | 0x8000u, Sent16(DORV_AQC_OPC_ADD_MACVLAN, 18));
        const std::vector<uint8_t> &sent = Sent(DORV_AQC_OPC_ADD_MACVLAN).buffer;
        ASSERT_EQ(entries.size(), sent.size());
        for (uint16_t i = 0; i < row.count; i++) {
            // The flags word sits at byte 8 of the 16-byte entry. Entry 3 is multicast and must
            // carry 0x10; entry 4 must carry 0.
            const uint16_t flags = KepGetLe16(sent.data() + i * 16 + 8);
            EXPECT_EQ(i % 3 == 0 ? 0x10u : 0u, flags) << "entry " << i;
        }
        EXPECT_EQ(row.count, Fw()->sw.macFilters.size());
        // Removal sends the same entries without marking them again.
        std::vector<uint8_t> plain = MacEntries(row.count);
        ASSERT_EQ(0, dorv_aq_remove_macvlan(Hw(), Vsi(), plain.data(), row.count, nullptr));
        // Entry 0 is a multicast one, so a zero here shows that removal adds no mark. The entries
        // were built anew, so nothing the add did to its buffer can show up.
        EXPECT_EQ(0u, KepGetLe16(Sent(DORV_AQC_OPC_REMOVE_MACVLAN).buffer.data() + 8));
        EXPECT_TRUE(Fw()->sw.macFilters.empty());
    }
    // A filter that is not there: the firmware's code comes back.
    std::vector<uint8_t> one = MacEntries(1);
    uint32_t code = 0;
    // The loop left the firmware without filters. The failure is reported twice: as a nonzero
    // status and as the firmware's own code through the pointer.
    EXPECT_NE(0, dorv_aq_remove_macvlan_status(Hw(), Vsi(), one.data(), 1, &code, nullptr));
    EXPECT_EQ(SIM_FW_RC_ENOENT, code);
    // Nothing to add: refused before anything is sent.
    SimFwClearCommandLog(Device());
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_add_macvlan(Hw(), Vsi(), one.data(), 0, nullptr));
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_add_macvlan(Hw(), Vsi(), nullptr, 1, nullptr));
    EXPECT_EQ(0u, Count(DORV_AQC_OPC_ADD_MACVLAN));
}

TEST_F(DorvSwitchCommandsTest, VlanFiltersUseTheLargeBufferAbove64Entries)
{
    // VLAN entries are 8 bytes, so 64 fill 512 bytes and 65 need 520: the same limit as for MAC
    // filters, reached at twice the count.
    const struct {
        uint8_t count;
        uint16_t flags;
    } rows[] = {{64, 0x3400}, {65, 0x3600}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.count);
        std::vector<uint8_t> entries(row.count * DORV_AQC_VLAN_ENTRY_SIZE, 0);
        // The firmware does not keep VLAN filters: its answer is not the point here.
        (void)dorv_aq_add_vlan(Hw(), Vsi(), entries.data(), row.count, nullptr);
        EXPECT_EQ(row.flags, SentFlags(DORV_AQC_OPC_ADD_VLAN));
        EXPECT_EQ(row.count, Sent16(DORV_AQC_OPC_ADD_VLAN, 16));
        EXPECT_EQ(row.count * 8u, Sent(DORV_AQC_OPC_ADD_VLAN).buffer.size());
    }
    SimFwClearCommandLog(Device());
    uint8_t entry[8] = {};
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_remove_vlan(Hw(), Vsi(), entry, 0, nullptr));
    EXPECT_EQ(0u, Count(DORV_AQC_OPC_REMOVE_VLAN));
}

TEST_F(DorvSwitchCommandsTest, VebsBetweenTwoElementsOrFloating)
{
    uint16_t veb = 0;
    // Exactly one end given: refused without a command.
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_add_veb(Hw(), 0, 5, 1, false, &veb, true, nullptr));
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_add_veb(Hw(), 5, 0, 1, false, &veb, true, nullptr));
    EXPECT_EQ(0u, Count(DORV_AQC_OPC_ADD_VEB));
    // The rows differ in both ends, the default port and the statistics at once, and 0x05 and 0x12
    // share no bit.
    const struct {
        const char *name;
        uint16_t uplink, downlink;
        bool defaultPort, statistics;
        uint8_t flags;
    } rows[] = {
        {"floating", 0, 0, false, true, 0x05},
        {"under the main VSI, default port, no statistics", SimFw40MacSeid(Fw()), Vsi(), true, false, 0x12},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Reset so that a number left by the row before cannot pass for the one this call returns.
        veb = 0;
        ASSERT_EQ(0, dorv_aq_add_veb(Hw(), row.uplink, row.downlink, 1, row.defaultPort, &veb, row.statistics,
                                     nullptr));
        EXPECT_EQ(row.flags, Sent(DORV_AQC_OPC_ADD_VEB).descriptor[22]);
        EXPECT_EQ(1u, Fw()->sw.vebs.count(veb));
        uint16_t used = 0;
        bool floating = true;
        ASSERT_EQ(0, dorv_aq_get_veb_parameters(Hw(), veb, nullptr, &floating, nullptr, &used, nullptr, nullptr));
        EXPECT_EQ(1u, used);
        ASSERT_EQ(0, dorv_aq_delete_element(Hw(), veb, nullptr));
        EXPECT_TRUE(Fw()->sw.vebs.empty());
        EXPECT_NE(0, dorv_aq_get_veb_parameters(Hw(), veb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_delete_element(Hw(), 0, nullptr));
}

TEST_F(DorvSwitchCommandsTest, PromiscuousModesByApiVersion)
{
    struct Row {
        const char *name;
        uint16_t apiMinor;
        dorv_status (*send)(struct dorv_hw *, uint16_t);
        uint16_t flags, valid, vlan;
        uint16_t kept; // the firmware's promiscuous bits afterwards
    };
    // The rows build on one another, because the firmware keeps its bits between them. A bit named
    // in valid takes its value from flags and the others stay: "full" leaves 0x0007, multicast off
    // (flags 0, valid 0x0002) makes it 0x0005, the default VSI 0x000D, and the broadcast row
    // 0x0009. A new or moved row can change what the later ones must expect.
    const Row rows[] = {
        {"unicast receive-only, API 1.4", 4,
         [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_unicast_promiscuous(hw, seid, true, nullptr, true); },
         0x0001, 0x0001, 0, 0x0001},
        {"unicast receive-only, API 1.5", 5,
         [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_unicast_promiscuous(hw, seid, true, nullptr, true); },
         0x8001, 0x8001, 0, 0x8001},
        {"unicast off, API 1.5", 5,
         [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_unicast_promiscuous(hw, seid, false, nullptr, true); },
         0x0000, 0x8001, 0, 0x0000},
        {"full", 5, [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_full_promiscuous(hw, seid, true, nullptr); },
         0x0007, 0x0007, 0, 0x0007},
        {"multicast off keeps the others", 5,
         [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_multicast_promiscuous(hw, seid, false, nullptr); },
         0x0000, 0x0002, 0, 0x0005},
        {"default VSI", 5, [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_default_vsi(hw, seid, nullptr); },
         0x0008, 0x0008, 0, 0x000D},
        {"broadcast on VLAN 7", 5,
         [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_bc_promisc_on_vlan(hw, seid, false, 7, nullptr); },
         0x0000, 0x0004, 0x8007, 0x0009},
        {"VLAN promiscuous", 5,
         [](struct dorv_hw *hw, uint16_t seid) { return dorv_aq_set_vsi_vlan_promisc(hw, seid, true, nullptr); },
         0x0010, 0x0010, 0, 0x0019},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The shared code decides by the version stored here: the same receive-only request sends
        // 0x0001 at 1.4 and 0x8001 at 1.5.
        Hw()->aq.api_maj_ver = 1;
        Hw()->aq.api_min_ver = row.apiMinor;
        ASSERT_EQ(0, row.send(Hw(), Vsi()));
        EXPECT_EQ(row.flags, Sent16(DORV_AQC_OPC_SET_VSI_PROMISC_MODES, 16));
        EXPECT_EQ(row.valid, Sent16(DORV_AQC_OPC_SET_VSI_PROMISC_MODES, 18));
        EXPECT_EQ(Vsi(), Sent16(DORV_AQC_OPC_SET_VSI_PROMISC_MODES, 20));
        EXPECT_EQ(row.vlan, Sent16(DORV_AQC_OPC_SET_VSI_PROMISC_MODES, 22));
        EXPECT_EQ(row.kept, Fw()->sw.promiscuous);
    }
}

TEST_F(DorvSwitchCommandsTest, CloudFilterTenantsOfGeneveEntriesMoveUp)
{
    // Entry 0 of tunnel type 2 (Geneve), entry 1 of type 1.
    std::vector<uint8_t> entries(2 * DORV_AQC_CLOUD_FILTER_SIZE, 0);
    // The tunnel type starts at bit 9 of the word at byte 30, so type 2 gives 0x0400 and type 1
    // gives 0x0200. The tenant is the 32-bit word at byte 32, and the second entry starts at byte
    // 64.
    KepPutLe16(entries.data() + 30, 2u << 9);
    KepPutLe32(entries.data() + 32, 0x123456);
    KepPutLe16(entries.data() + 64 + 30, 1u << 9);
    KepPutLe32(entries.data() + 64 + 32, 0x123456);
    (void)dorv_aq_add_cloud_filters(Hw(), Vsi(), entries.data(), 2);
    const std::vector<uint8_t> &sent = Sent(DORV_AQC_OPC_ADD_CLOUD_FILTERS).buffer;
    ASSERT_EQ(128u, sent.size());
    // The Geneve tenant is shifted up by 8 bits, from 0x123456 to 0x12345600; the type 1 entry
    // with the same number goes out unchanged.
    EXPECT_EQ(0x12345600u, KepGetLe32(sent.data() + 32));
    EXPECT_EQ(0x123456u, KepGetLe32(sent.data() + 64 + 32));
    EXPECT_EQ(2u, Sent(DORV_AQC_OPC_ADD_CLOUD_FILTERS).descriptor[16]);
    EXPECT_EQ(0x3400u, SentFlags(DORV_AQC_OPC_ADD_CLOUD_FILTERS));
}

TEST_F(DorvSwitchCommandsTest, ReceiveControlRegistersThroughTheFirmwareOrDirectly)
{
    const uint32_t reg = DORV_PFQF_HENA_1;
    // The firmware route needs both the first generation and a new enough API: minor version 5
    // takes it and 4 does not. The third row has 15 and still goes direct, so the version alone is
    // not enough.
    const struct {
        const char *name;
        uint32_t macType;
        uint16_t apiMinor;
        bool firmware;
    } rows[] = {
        {"first generation, API 1.5", DORV_MAC_GENERATION_1, 5, true},
        {"first generation, API 1.4", DORV_MAC_GENERATION_1, 4, false},
        {"second generation", DORV_MAC_GENERATION_2, 15, false},
    };
    // Raised before each write, so the rows write 0x101, 0x102 and 0x103, and a value left in the
    // register by the row before cannot satisfy the check.
    uint32_t value = 0x100;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Hw()->mac_type = row.macType;
        Hw()->aq.api_min_ver = row.apiMinor;
        SimFwClearCommandLog(Device());
        dorv_write_rx_ctl(Hw(), reg, ++value);
        EXPECT_EQ(value, Register(reg));
        EXPECT_EQ(value, dorv_read_rx_ctl(Hw(), reg));
        EXPECT_EQ(row.firmware ? 1u : 0u, Count(DORV_AQC_OPC_RX_CTL_REG_WRITE));
        EXPECT_EQ(row.firmware ? 1u : 0u, Count(DORV_AQC_OPC_RX_CTL_REG_READ));
    }
}

TEST_F(DorvSwitchCommandsTest, FilterControlIsCheckedThenWrittenKeepingTheHighBits)
{
    SetRegister(DORV_PFQF_CTL_0, 0xFFFFFFFFu);
    struct dorv_filter_control_settings settings = {};
    settings.pe_filt_num = 3;
    settings.pe_cntx_num = 2;
    settings.hash_lut_size = 1;
    settings.enable_ethtype = true;
    settings.enable_macvlan = true;
    ASSERT_EQ(0, dorv_set_filter_control(Hw(), &settings));
    // The sum is 0xFFFD0043. The top 12 bits survive from the all-ones start and the low 20 are
    // written anew: 3 | 0x40 is 0x43, hash_lut_size gives 0x10000 and the two enables give
    // 0xC0000. Bit 17 was set before and must now be clear.
    EXPECT_EQ(0xFFF00000u | 3u | (2u << 5) | (1u << 16) | (1u << 18) | (1u << 19), Register(DORV_PFQF_CTL_0));
    // A code out of range is reported ahead of the size: FCoE filter code 6 would mean 1024 << 6 =
    // 65536 filters, far over 2048, yet the answer is DORV_ERR_PARAM. The last row lands exactly
    // on the limit, (1024 << 0) + (512 << 1) = 2048, and is accepted.
    const struct {
        const char *name;
        uint32_t first, second, fcoeFilter, fcoeContext;
        dorv_status expected;
    } rows[] = {
        {"first size code above 10", 11, 0, 0, 0, DORV_ERR_PARAM},
        {"second size code above 9", 0, 10, 0, 0, DORV_ERR_PARAM},
        {"FCoE filter code above 5", 0, 0, 6, 0, DORV_ERR_PARAM},
        {"FCoE context code above 3", 0, 0, 0, 4, DORV_ERR_PARAM},
        // 1024 << 1 + 512 << 0 = 2560 filters: more than the firmware's 2048.
        {"more FCoE filters than the cache has", 0, 0, 1, 0, DORV_ERR_INVALID_SIZE},
        {"the largest that fit", 10, 9, 0, 1, DORV_SUCCESS},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        struct dorv_filter_control_settings s = {};
        s.pe_filt_num = row.first;
        s.pe_cntx_num = row.second;
        s.fcoe_filt_num = row.fcoeFilter;
        s.fcoe_cntx_num = row.fcoeContext;
        EXPECT_EQ(row.expected, dorv_validate_filter_settings(Hw(), &s));
    }
    EXPECT_EQ(DORV_ERR_PARAM, dorv_set_filter_control(Hw(), nullptr));
}

TEST_F(DorvSwitchCommandsTest, LldpStopAndTheFlowControlDropFilter)
{
    // 0x02 is the persistent bit. It goes out only when the caller asks for it and the flags
    // announce support; without support the call still succeeds and the bit is dropped.
    const struct {
        const char *name;
        uint64_t flags;
        bool persist;
        uint8_t sent;
    } rows[] = {
        {"persistent with the firmware's support", DORV_HW_FLAG_FW_LLDP_PERSISTENT, true, 0x03},
        {"persistent without it: sent without the bit", 0, true, 0x01},
        {"plain", DORV_HW_FLAG_FW_LLDP_PERSISTENT, false, 0x01},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Hw()->flags = row.flags;
        ASSERT_EQ(0, dorv_aq_stop_lldp(Hw(), true, row.persist, nullptr));
        EXPECT_EQ(row.sent, Sent(DORV_AQC_OPC_LLDP_STOP).descriptor[16]);
        EXPECT_TRUE(Fw()->sw.lldpStopped);
    }
    // With the flags cleared both calls must refuse by themselves. The counts are unsigned, so a
    // sum of 0 means that neither command was sent.
    Hw()->flags = 0;
    uint8_t setting = 0;
    EXPECT_EQ(DORV_ERR_DEVICE_NOT_SUPPORTED, dorv_aq_restore_lldp(Hw(), &setting, true, nullptr));
    EXPECT_EQ(DORV_ERR_DEVICE_NOT_SUPPORTED, dorv_aq_set_dcb_parameters(Hw(), true, nullptr));
    EXPECT_EQ(0u, Count(DORV_AQC_OPC_LLDP_RESTORE) + Count(DORV_AQC_OPC_SET_DCB_PARAMETERS));

    dorv_add_filter_to_drop_tx_flow_control_frames(Hw(), Vsi());
    ASSERT_EQ(1u, Fw()->sw.controlFilters.size());
    // 0x8808 is the Ethernet type of MAC control frames, pause frames among them.
    EXPECT_EQ(0x8808u, Fw()->sw.controlFilters[0].ethertype);
    EXPECT_EQ(0x000Bu, Fw()->sw.controlFilters[0].flags);
    EXPECT_EQ(Vsi(), Fw()->sw.controlFilters[0].seid);
    // The removal repeats the Ethernet type, flags and VSI of the filter found above, with false
    // in the argument that chooses between adding and removing.
    EXPECT_EQ(0, dorv_aq_add_rem_control_packet_filter(Hw(), nullptr, 0x8808, 0x000B, Vsi(), 0, false, nullptr,
                                                       nullptr));
    EXPECT_TRUE(Fw()->sw.controlFilters.empty());
}

TEST_F(DorvSwitchCommandsTest, TransmitSchedulerCommandsByOpcode)
{
    uint8_t buffer[64] = {};
    // The buffer and size are the ones the calls below succeed in sending, so the opcode alone
    // causes the refusal.
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_tx_sched_cmd(Hw(), Vsi(), buffer, sizeof(buffer), 0x0409, nullptr));
    EXPECT_EQ(0u, Count(0x0409));
    (void)dorv_aq_tx_sched_cmd(Hw(), Vsi(), buffer, sizeof(buffer), 0x0406, nullptr);
    EXPECT_EQ(0x3400u, SentFlags(0x0406));
    (void)dorv_aq_tx_sched_cmd(Hw(), Vsi(), buffer, sizeof(buffer), 0x0408, nullptr);
    // Same buffer and size as for 0x0406, so the opcode alone decides that 0x0400 is missing here.
    EXPECT_EQ(0x3000u, SentFlags(0x0408));
    EXPECT_EQ(Vsi(), Sent16(0x0408, 16));
}
} // namespace
