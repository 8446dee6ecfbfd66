// Port controls of a simulated 100-gigabit adapter: the loopback mode, the
// identification LED, CGU input names, the packet-context record, and the
// shared code's check of a PHY configuration record.
#include <cstring>
#include <string>

#include "kepadminq.h"
#include "keplink.h"
#include "sivo_adapter_ctl.h"
#include "sivo_brought_up.h"
#include "sivo_cgu.h"
#include "sivo_link.h"
#include "sivo_phy.h"
#include "sivo_port_cfg.h"
#include "sivo_port_cmds.h"

namespace {

class SivoPortControl : public SivoBroughtUp {};

// The rows run in order on one adapter, and each starts from the mode the row before it left.
// Asking for 1 from 0 sends one command, asking for 1 again sends none, and the refused 7 keeps 1,
// so the last row still has a change to send.
TEST_F(SivoPortControl, LoopbackModeSwitchesMacLoopbackOnlyWhenItChanges)
{
    struct Row {
        uint32_t mode;
        bool result;
        uint64_t commands; // MAC loopback commands the step sends
        uint32_t kept;     // the mode kept afterwards
    };
    const Row rows[] = {
        {0, true, 0, 0}, // already off: nothing to send
        {1, true, 1, 1},
        {1, true, 0, 1},
        {7, false, 0, 1}, // no such mode
        {0, true, 1, 0},
    };
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(handle_);
    // Row one expects mode 0 to be no change, so the kept mode is forced to 0 whatever the
    // bring-up left.
    adapter->LinkSettings.LoopbackMode = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " from " << adapter->LinkSettings.LoopbackMode);
        // The simulator's count runs on over the whole test, so each row compares the difference.
        const uint64_t before = SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_SET_MAC_LB);
        EXPECT_EQ(row.result, _KepSivoSetLoopbackMode(handle_, row.mode));
        EXPECT_EQ(row.commands, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_SET_MAC_LB) - before);
        EXPECT_EQ(row.kept, adapter->LinkSettings.LoopbackMode);
    }
}

TEST_F(SivoPortControl, LedBlinksForTheGivenSecondsAndReturnsToNormal)
{
    const uint64_t start = SimClockNow();
    ASSERT_EQ(KEP_SUCCESS, KepBlinkAdapterLed(handle_, 3, 0));
    EXPECT_EQ(2u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_SET_PORT_ID_LED));
    // The three seconds pass on the virtual clock: 3000 ms times 1,000,000 ns is the least it must
    // have moved.
    EXPECT_LE(3000ull * 1000000ull, SimClockNow() - start);
}

TEST_F(SivoPortControl, CguInputNamesFollowTheDevice)
{
    struct Row {
        uint16_t device;
        uint8_t index;
        uint8_t length;
        const char *name; // null: the buffer is left alone
    };
    // The same index names different pins on different devices: 4 is W29_1-RCLKA on 0x1592 and
    // SMA1 on 0x1593, while 0x159B gets a numbered name. A length of 4 leaves room for three
    // characters and the terminator. An index past a device's list still returns success.
    const Row rows[] = {
        {0x1592, 0, 32, "WEX-SDP22"}, {0x1592, 4, 32, "W29_1-RCLKA"}, {0x1592, 9, 32, "OCXO"},
        {0x1592, 10, 32, nullptr},    {0x1593, 3, 32, "W29_0-RCLKB"}, {0x1593, 4, 32, "SMA1"},
        {0x1593, 7, 32, "OCXO"},      {0x1593, 8, 32, nullptr},       {0x159B, 5, 32, "Pin 5"},
        {0x1592, 7, 4, "SMA"}, // cut to the buffer
    };
    const uint16_t saved = hw_->device_id;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.device << " index " << int(row.index));
        hw_->device_id = row.device;
        // Filled afresh for every row, so a name left by the previous row cannot pass for an
        // untouched buffer.
        char name[32] = "untouched";
        EXPECT_EQ(KEP_SUCCESS, KepGetCguInputName(handle_, row.index, row.length, name));
        EXPECT_STREQ(row.name != nullptr ? row.name : "untouched", name);
    }
    hw_->device_id = saved;
    char name[8] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoGetCguInputName(handle_, 0, 0, name));
    EXPECT_STREQ("invalid", sivo_get_cgu_input_pin_name(10));
}

TEST_F(SivoPortControl, PacketContextChangesOutsideTheIgnoredFieldsAreMarked)
{
    struct Row {
        uint32_t byte;
        bool marked;
    };
    // Byte 29 holds the mark itself. In its own row it keeps the caller's 0x5A, which is why the
    // check of the mark skips that row.
    const Row rows[] = {{0, false}, {1, false}, {6, false}, {25, false}, {29, false}, {2, true}, {35, true}};
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(handle_);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.byte);
        char context[KEP_PACKET_CONTEXT_SIZE] = {};
        // An all-zero record goes in first, so the second call differs from it in exactly one
        // byte. Without it the 0x5A of the previous row would count as a change too.
        ASSERT_EQ(KEP_SUCCESS, _KepSivoUpdatePacketContextInfo(handle_, context));
        context[row.byte] = 0x5A;
        ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle_, context));
        EXPECT_EQ(0x5A, adapter->PacketContext[row.byte]);
        if (row.byte != 29) {
            EXPECT_EQ(row.marked ? 1 : 0, adapter->PacketContext[29]);
        }
    }
}

TEST(SivoPhyConfig, CheckBitsAreCapsBit4OrTheLowPowerBits)
{
    struct Row {
        uint8_t caps, lowPower;
        bool set;
    };
    // 0xEF is every caps bit except bit 4, and 0xF1 is every low-power bit except 1 to 3, so that
    // row shows that no other bit counts.
    const Row rows[] = {{0, 0, false}, {0x10, 0, true}, {0xEF, 0xF1, false}, {0, 0x02, true}, {0, 0x08, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.caps) << "/" << int(row.lowPower));
        sivo_aqc_set_phy_cfg_data cfg = {};
        cfg.caps = row.caps;
        cfg.low_power_ctrl_an = row.lowPower;
        EXPECT_EQ(row.set, sivo_phy_cfg_check_bits(&cfg));
    }
    EXPECT_FALSE(sivo_phy_cfg_check_bits(nullptr));
}

TEST_F(SivoPortControl, MinimalCapabilitiesKeepTheBasesAndTheStatusBytes)
{
    struct Row {
        uint8_t switchMode, bmsm;
        uint32_t queues, vectors, vsis;
    };
    // The expected sums hold for two ports. The terms 66 and 72 drop out when bmsm is 1, taking
    // the queues from 68 to 2 and the vectors from 80 to 8.
    const Row rows[] = {
        {0, 0, 1, 2, 1},
        {1, 0, 2 + 66, 2 + 6 + 72, 2},
        {1, 1, 2, 2 + 6, 2},
    };
    const uint8_t savedSwitch = hw_->switch_mode;
    const uint8_t savedBmsm = hw_->bmsm_mode;
    const uint8_t savedPorts = hw_->num_ports;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "switch " << int(row.switchMode) << " bmsm " << int(row.bmsm));
        hw_->switch_mode = row.switchMode;
        hw_->bmsm_mode = row.bmsm;
        hw_->num_ports = 2;
        // Seeded again in each row, because the call zeroes max_mtu and num_lports; a zero left
        // from the row before would prove nothing.
        hw_->func_caps.common_cap.rxq_first_id = 17;
        hw_->func_caps.common_cap.update_pending_nvm = 1;
        hw_->func_caps.common_cap.max_mtu = 9728;
        hw_->dev_caps.num_funcs = 4;
        hw_->dev_caps.common_cap.msix_vector_first_id = 9;
        hw_->dev_caps.num_lports = 8;
        sivo_set_minimal_caps(hw_);
        EXPECT_EQ(17u, hw_->func_caps.common_cap.rxq_first_id);
        EXPECT_EQ(1, hw_->func_caps.common_cap.update_pending_nvm);
        EXPECT_EQ(0u, hw_->func_caps.common_cap.max_mtu);
        EXPECT_EQ(row.queues, hw_->func_caps.common_cap.num_rxq);
        EXPECT_EQ(row.queues, hw_->func_caps.common_cap.num_txq);
        EXPECT_EQ(row.vectors, hw_->func_caps.common_cap.num_msix_vectors);
        EXPECT_EQ(row.vsis, hw_->func_caps.guar_num_vsi);
        EXPECT_EQ(4u, hw_->dev_caps.num_funcs);
        EXPECT_EQ(9u, hw_->dev_caps.common_cap.msix_vector_first_id);
        EXPECT_EQ(0u, hw_->dev_caps.num_lports);
        // The device-wide counts stay at 4 and 8 in all rows; only the function's own counts
        // follow the switch mode.
        EXPECT_EQ(4u, hw_->dev_caps.common_cap.num_rxq);
        EXPECT_EQ(8u, hw_->dev_caps.common_cap.num_msix_vectors);
    }
    hw_->switch_mode = savedSwitch;
    hw_->bmsm_mode = savedBmsm;
    hw_->num_ports = savedPorts;
    EXPECT_EQ(SIVO_ERR_BAD_PTR, sivo_get_port_cfg_nibble_a(hw_, nullptr));
    EXPECT_EQ(SIVO_ERR_BAD_PTR, sivo_get_port_cfg_nibble_b(hw_, nullptr));
}

} // namespace
