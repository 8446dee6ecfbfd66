// Shared-code initialization of the 40-gigabit family on a register file:
// MAC types, the capability flags word, the PF reset's waits, the MAC
// address check and the capability parsing.
#include <gtest/gtest.h>

#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_fake_registers.h"
#include "dorv_nvm.h"
#include "kepbytes.h"
#include "sim_control.h"

namespace {

TEST(DorvInit, MacTypeOfVendorAndDevice)
{
    struct Row {
        uint16_t vendor, device;
        // Seeds mac_type before the call, so the refused vendor can show that the old value
        // survives: 7 goes in and 7 comes out.
        uint32_t before;
        dorv_status status;
        uint32_t type;
    };
    const Row rows[] = {
        {0x8086, 0x37CD, 0, DORV_SUCCESS, DORV_MAC_GENERATION_2_VF},
        {0x8086, 0x37CE, 0, DORV_SUCCESS, DORV_MAC_GENERATION_2},
        {0x8086, 0x374E, 0, DORV_SUCCESS, DORV_MAC_GENERIC},
        {0x8086, 0x1572, 0, DORV_SUCCESS, DORV_MAC_GENERATION_1},
        {0x8086, 0x154C, 0, DORV_SUCCESS, DORV_MAC_GENERATION_1_VF},
        {0x8087, 0x1572, 7, DORV_ERR_DEVICE_NOT_SUPPORTED, 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.device);
        DorvFakeRegisters fake;
        fake.Hw().vendor_id = row.vendor;
        fake.Hw().device_id = row.device;
        fake.Hw().mac_type = row.before;
        EXPECT_EQ(dorv_set_mac_type(&fake.Hw()), row.status);
        EXPECT_EQ(fake.Hw().mac_type, row.type);
    }
}

TEST(DorvInit, SharedCodeReadsIdentityAndRefusesVirtualFunctions)
{
    // One record is initialized four times while registers and device id change, so each step
    // builds on the settings left by the steps before it.
    DorvFakeRegisters fake;
    // 0x6 is binary 110, and only its low two bits form the port number.
    fake.Set(DORV_PFGEN_PORTNUM, 0x6); // port 2
    // The low three bits of 0x4D, binary 101, give the 5 expected first.
    fake.Set(DORV_PF_FUNC_RID, 0x4D);  // PF 5 without ARI, 0x4D with it
    // An exponent of 6 means 512 << 6 = 0x8000 words, the sr_size checked below.
    fake.Set(DORV_GLNVM_GENS, 6u << 5);
    fake.Set(DORV_GLNVM_FLA, DORV_GLNVM_FLA_LOCKED);
    ASSERT_EQ(dorv_init_shared_code(&fake.Hw()), DORV_SUCCESS);
    EXPECT_EQ(fake.Hw().port, 2);
    EXPECT_EQ(fake.Hw().pf_id, 5);
    EXPECT_TRUE(fake.Hw().get_link_info);
    EXPECT_FALSE(fake.Hw().fpga_platform);
    EXPECT_EQ(fake.Hw().nvm.sr_size, 0x8000);
    EXPECT_EQ(fake.Hw().nvm.timeout, DORV_MAX_NVM_TIMEOUT);

    // With this capability bit set, the whole 0x4D counts as the PF id and is no longer cut to
    // three bits.
    fake.Set(DORV_GLPCI_CAPSUP, 0x10);
    fake.Hw().device_id = 0x154B;
    ASSERT_EQ(dorv_init_shared_code(&fake.Hw()), DORV_SUCCESS);
    EXPECT_EQ(fake.Hw().pf_id, 0x4D);
    EXPECT_TRUE(fake.Hw().fpga_platform);

    // Without the locked bit the NVM counts as blank: the call fails, yet it still records the
    // mode in the NVM data.
    fake.Set(DORV_GLNVM_FLA, 0);
    EXPECT_EQ(dorv_init_shared_code(&fake.Hw()), DORV_ERR_BAD_NVM_BLANK_MODE);
    EXPECT_TRUE(fake.Hw().nvm.blank_nvm_mode);

    // The NVM is still blank here, so getting "not supported" shows that the device type is judged
    // before the NVM state.
    fake.Hw().device_id = 0x37CD;
    EXPECT_EQ(dorv_init_shared_code(&fake.Hw()), DORV_ERR_DEVICE_NOT_SUPPORTED);
}

TEST(DorvInit, CapabilityFlagsFollowMacTypeAndApi)
{
    struct Row {
        uint32_t type;
        uint16_t major, minor;
        uint64_t flags;
    };
    // Flags accumulate with the API version: for type 1, version 1.7 adds 0x16 to 0x08, 1.8 adds
    // 0xA0 and 1.9 adds 0x40. Version 2.0 must give the same word as the newest 1.x row of types 1
    // and 3, so a comparison that looked at the minor number alone would fail on its 0.
    const Row rows[] = {
        {1, 1, 6, 0x08},  {1, 1, 7, 0x1E},  {1, 1, 8, 0xBE},  {1, 1, 9, 0xFE},  {1, 2, 0, 0xFE},
        {3, 1, 5, 0x09},  {3, 1, 6, 0x19},  {3, 1, 8, 0xB9},  {3, 1, 9, 0xFD},  {3, 1, 10, 0x1FD},
        {3, 2, 0, 0x1FD}, {2, 2, 0, 0xE8},  {4, 2, 0, 0xE8},  {5, 2, 0, 0xE8},  {1, 1, 4, 0x00},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " API " << row.major << "." << row.minor);
        dorv_hw hw = {};
        hw.mac_type = row.type;
        hw.aq.api_maj_ver = row.major;
        hw.aq.api_min_ver = row.minor;
        // Stale high bits must be gone afterwards, which shows that the word is rebuilt and not
        // merely added to.
        hw.flags = 0xFFFF0000;
        dorv_set_hw_flags(&hw);
        EXPECT_EQ(hw.flags, row.flags);
    }
}

TEST(DorvInit, MacAddressCheck)
{
    const uint8_t multicast[6] = {0x01, 0, 0, 0, 0, 0};
    const uint8_t zero[6] = {};
    // Only the last byte is set, so a zero check that stopped before the sixth byte would refuse
    // this address.
    const uint8_t good[6] = {0, 0, 0, 0, 0, 1};
    EXPECT_EQ(dorv_validate_mac_addr(multicast), DORV_ERR_INVALID_MAC_ADDR);
    EXPECT_EQ(dorv_validate_mac_addr(zero), DORV_ERR_INVALID_MAC_ADDR);
    EXPECT_EQ(dorv_validate_mac_addr(good), DORV_SUCCESS);
}

TEST(DorvInit, PciLinkData)
{
    dorv_hw hw = {};
    // The low four bits hold the speed code and the bits above them the width: 0x0083 splits into
    // code 3 and width 8.
    dorv_set_pci_config_data(&hw, 0x0083); // x8 at 8 GT/s
    EXPECT_EQ(hw.bus.type, DORV_BUS_TYPE_PCI_EXPRESS);
    EXPECT_EQ(hw.bus.width, 8u);
    EXPECT_EQ(hw.bus.speed, 8000u);
    // The same record is used again, so the zeros below prove that unknown values overwrite the
    // earlier 8 and 8000.
    dorv_set_pci_config_data(&hw, 0x0034); // x3, unknown speed code
    EXPECT_EQ(hw.bus.width, 0u);
    EXPECT_EQ(hw.bus.speed, 0u);
}

TEST(DorvReset, GlobalResetDelayLimitsTheWait)
{
    DorvFakeRegisters fake;
    fake.Set(DORV_GLGEN_RSTCTL, 10);
    fake.Set(DORV_GLGEN_RSTAT, 0x1); // a global reset that never ends
    EXPECT_EQ(dorv_pf_reset(&fake.Hw()), DORV_ERR_RESET_FAILED);
    // The exact count pins the limit of the wait, so a change to how the delay of 10 is turned
    // into polls shows up here.
    EXPECT_EQ(fake.ReadCount(DORV_GLGEN_RSTAT), 160u);
}

TEST(DorvReset, WithoutGlobalResetThePfResetRuns)
{
    DorvFakeRegisters fake;
    fake.Set(DORV_GLGEN_RSTCTL, 0);
    // 0x18 is 0x08 and 0x10 together, both done bits, so the readiness wait can end early.
    fake.Set(DORV_GLNVM_ULD, 0x18);
    // A sequence takes precedence over stored values, so writing the reset bit does not change
    // what is read. The two 1s keep the reset pending for two polls and the last 0 ends it.
    fake.Sequence(DORV_PFGEN_CTRL, {0, 1, 1, 0});
    EXPECT_EQ(dorv_pf_reset(&fake.Hw()), DORV_SUCCESS);
    bool triggered = false;
    // The trigger can be seen only in the write log, because the sequence hides the written value
    // from later reads.
    for (const auto &write : fake.Writes()) {
        triggered = triggered || (write.first == DORV_PFGEN_CTRL && (write.second & 1) != 0);
    }
    EXPECT_TRUE(triggered);
    EXPECT_EQ(fake.ReadCount(DORV_GLGEN_RSTAT), 2u); // polled while the PF reset bit was set
}

TEST(DorvReset, FirmwareReadinessWithOneDoneBitIsAccepted)
{
    // None of these values has both done bits, so each case polls to the limit of 1000. Only then
    // is a single bit accepted, while 0 fails.
    for (uint32_t uld : {0x08u, 0x10u, 0x0u}) {
        SCOPED_TRACE(uld);
        DorvFakeRegisters fake;
        fake.Set(DORV_GLGEN_RSTCTL, 0);
        fake.Set(DORV_GLNVM_ULD, uld);
        // Without the sequence, the trigger write would be stored and read back as a reset that
        // never completes.
        fake.Sequence(DORV_PFGEN_CTRL, {0}); // the PF reset completes at once
        dorv_status status = dorv_pf_reset(&fake.Hw());
        EXPECT_EQ(fake.ReadCount(DORV_GLNVM_ULD), 1000u);
        EXPECT_EQ(status, uld == 0 ? DORV_ERR_RESET_FAILED : DORV_SUCCESS);
    }
}

TEST(DorvReset, GlobalResetPollGivesUp)
{
    DorvFakeRegisters fake;
    // 0x2 counts as a reset in progress, just like the 0x1 used in the delay test.
    fake.Set(DORV_GLGEN_RSTAT, 0x2);
    uint64_t start = SimClockNow();
    EXPECT_EQ(dorv_poll_globr(&fake.Hw(), 5), DORV_ERR_RESET_FAILED);
    EXPECT_EQ(fake.ReadCount(DORV_GLGEN_RSTAT), 5u);
    // The five polls must advance the simulated clock by 500,000,000 in total, or 100,000,000 for
    // each poll.
    EXPECT_GE(SimClockNow() - start, 500u * 1000u * 1000u);
    fake.Set(DORV_GLGEN_RSTAT, 0);
    EXPECT_EQ(dorv_poll_globr(&fake.Hw(), 5), DORV_SUCCESS);
}

// Packs each row into one little-endian capability element: the id in bytes 0 and 1, the second
// value in byte 2, and the other three as 32-bit words at offsets 4, 8 and 12. Bytes in between
// stay zero. A row must have five values, since they are indexed without a check.
std::vector<uint8_t> Elements(const std::vector<std::vector<uint32_t>> &rows)
{
    std::vector<uint8_t> bytes(rows.size() * DORV_AQC_CAP_ELEMENT_SIZE);
    for (size_t i = 0; i < rows.size(); i++) {
        uint8_t *e = bytes.data() + i * DORV_AQC_CAP_ELEMENT_SIZE;
        KepPutLe16(e, static_cast<uint16_t>(rows[i][0]));
        e[2] = static_cast<uint8_t>(rows[i][1]);
        KepPutLe32(e + 4, rows[i][2]);
        KepPutLe32(e + 8, rows[i][3]);
        KepPutLe32(e + 12, rows[i][4]);
    }
    return bytes;
}

TEST(DorvCapabilities, ParsingFillsTheListsRecord)
{
    DorvFakeRegisters fake;
    std::vector<uint8_t> list = Elements({
        {1, 1, 2, 0, 0},                 // switch mode
        {2, 2, 1, 5, 0},                 // management mode with MCTP protocols
        {5, 1, 0xF, 0, 0},               // valid functions
        {24, 1, 1, 3, 8},                // DCB
        {33, 1, 1, 0, 0},                // FCoE: always reported off
        {64, 1, 512, 9, 0},              // RSS
        {65, 1, 64, 0, 32},              // Rx queues, base queue
        {97, 1, 0, 0, 29},               // LED pin 29
        {97, 1, 0, 0, 30},               // LED pin 30: beyond the pins
        {100, 1, 0x11111111, 0x2, 0},    // CSR write protection
        {241, 1, 1, 7, 1},               // partitioning
        {242, 2, 1, 3, 0},               // CEM with lockdown support and status
        {243, 1, 1, 1, 1},               // beyond the known ids
    });
    // The 13 is the number of rows above and has to change with them; the opcode selects the
    // device record as the target.
    dorv_parse_capabilities(&fake.Hw(), list.data(), 13, DORV_AQC_OPC_LIST_DEV_CAPABILITIES);
    const dorv_hw_capabilities &caps = fake.Hw().dev_caps;
    EXPECT_EQ(caps.switch_mode, 2u);
    EXPECT_EQ(caps.management_mode, 1u);
    EXPECT_EQ(caps.mng_protocols_over_mctp, 5u);
    EXPECT_EQ(caps.valid_functions, 0xFu);
    EXPECT_TRUE(caps.dcb);
    EXPECT_EQ(caps.enabled_tcmap, 3u);
    EXPECT_EQ(caps.maxtc, 8u);
    EXPECT_FALSE(caps.fcoe);
    EXPECT_TRUE(caps.rss);
    EXPECT_EQ(caps.rss_table_size, 512u);
    EXPECT_EQ(caps.num_rx_qp, 64u);
    EXPECT_EQ(caps.base_queue, 32u);
    EXPECT_TRUE(caps.led[29]);
    // The two data words join into 64 bits: 0x2 becomes the upper half above 0x11111111.
    EXPECT_EQ(caps.wr_csr_prot, 0x211111111ull);
    EXPECT_TRUE(caps.mfp_mode_1);
    EXPECT_TRUE(caps.mfp_mode_2);
    EXPECT_EQ(caps.flex10_mode, 7u);
    EXPECT_TRUE(caps.cem);
    EXPECT_TRUE(caps.fw_lockdown_support);
    EXPECT_TRUE(caps.fw_lockdown_status);
    EXPECT_EQ(caps.rx_buf_chain_len, 5u);
    // The function record must stay untouched when the device list is parsed.
    EXPECT_EQ(fake.Hw().func_caps.switch_mode, 0u);
    // Without a queue the port registers cannot be read: no ports, no partitions.
    EXPECT_EQ(fake.Hw().num_ports, 0);
    EXPECT_EQ(fake.Hw().num_partitions, 0);
}
} // namespace
