// The J21 and J23 MAC operations against simulated adapters: the MAC reset
// (its bit, the link-control words it keeps and puts back, a reset that
// never completes), the J23 pipeline restart, link capabilities and set-up,
// and the J21 tables and flow control, checked in the register writes the
// device took.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepbringup.h"
#include "kepregister.h"
#include "sim_control.h"
#include "tesk_J21.h"
#include "tesk_J23.h"
#include "tesk_api.h"
#include "tesk_flow_control.h"
#include "tesk_init_test_host.h"
#include "tesk_mac_generic.h"
#include "tesk_opened_adapter.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_semaphore.h"
#include "tesk_sfp.h"
#include "tesk_sim_writes.h"

namespace {

// The bus numbers repeat the hexadecimal locations in kHost (0000:40:00.0 is 0x40) and must change
// together with them. Buses 0x40 and 0x41 hold the same device, 0x10FB, and differ only in link =
// Up or Down, which gives the link-dependent tests a matched pair.
constexpr uint8_t kJ23Bus = 0x40;
constexpr uint8_t kJ23DownBus = 0x41;
constexpr uint8_t kJ21Bus = 0x42;
constexpr uint8_t kJ23BackplaneBus = 0x43;
constexpr uint8_t kJ23QsfpBus = 0x44;

constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "\n[adapter j23]\nfamily = 10g\nlocation = 0000:40:00.0\ndevice = "
                         "0x10FB\ndriver = teskn\nrevision = 0x01\n"
                         "link = Up\nregister_write_log = yes\n"
                         "\n[adapter j23down]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = "
                         "0x10FB\ndriver = teskn\nrevision = 0x01\n"
                         "link = Down\nregister_write_log = yes\n"
                         "\n[adapter j21]\nfamily = 10g\nlocation = 0000:42:00.0\ndevice = "
                         "0x10C6\ndriver = teskn\nrevision = 0x01\n"
                         "link = Up\nregister_write_log = yes\n"
                         "\n[adapter j23kr]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = "
                         "0x10F8\ndriver = teskn\nrevision = 0x01\n"
                         "link = Up\nregister_write_log = yes\n"
                         "\n[adapter j23qsfp]\nfamily = 10g\nlocation = 0000:44:00.0\ndevice = 0x1558\ndriver = teskn\n"
                         "revision = 0x01\nlink = Up\nregister_write_log = yes\nmodule_eeprom = qsfp_sr\n";

using Write = SimFw10RegisterWrite;

class TeskJ21J23MacSim : public TeskOnSimHost {
protected:
    // Hands over kHost by pointer; the base class reads it in SetUp, and the static array is still
    // there by then.
    TeskJ21J23MacSim() : TeskOnSimHost(kHost) {}
};

// Whether the expected writes appear in this order among the writes.
bool InOrder(const std::vector<Write> &Writes, const std::vector<Write> &Expected)
{
    // Index of the next expected write still to be found. Other writes may lie between: for
    // expected A, B the sequence A, X, B passes and B, A fails. One write advances the index by
    // one at most, so a value expected twice must be written twice.
    size_t next = 0;
    for (const Write &w : Writes) {
        // The bound is tested first, because after the last match next equals Expected.size() and
        // may no longer be used as an index.
        if (next < Expected.size() && w.offset == Expected[next].offset && w.value == Expected[next].value) {
            next++;
        }
    }
    // An empty expectation is met by any writes, so a test that wants no writes has to check for
    // an empty list itself.
    return next == Expected.size();
}

// The device-control writes that start a reset (bit 26 or bit 3).
std::vector<uint32_t> ResetWrites(const std::vector<Write> &Writes)
{
    std::vector<uint32_t> bits;
    for (const Write &w : Writes) {
        if (w.offset == TESK_CTRL && (w.value & (TESK_J23_CTRL_RESET | TESK_J23_CTRL_LINK_RESET)) != 0) {
            // Only the two reset bits are kept, so other control bits in the same write, such as
            // TESK_CTRL_GIO_DIS, do not disturb the comparison. The list has one entry for each
            // write that starts a reset, so its length counts the resets.
            bits.push_back(w.value & (TESK_J23_CTRL_RESET | TESK_J23_CTRL_LINK_RESET));
        }
    }
    return bits;
}

// Both adapters are open at the same time, so the slots must belong to each adapter and not to the
// last one opened.
TEST_F(TeskJ21J23MacSim, EachGenerationGetsItsOwnOperations)
{
    TeskOpenedAdapter j23(kJ23Bus);
    TeskOpenedAdapter j21(kJ21Bus);
    ASSERT_EQ(KEP_SUCCESS, j23.Status);
    ASSERT_EQ(KEP_SUCCESS, j21.Status);
    const tesk_hw *h23 = j23.Hw();
    const tesk_hw *h21 = j21.Hw();
    EXPECT_EQ(tesk_reset_hw_J23, h23->mac.ops.reset_hw);
    EXPECT_EQ(tesk_start_hw_J23, h23->mac.ops.start_hw);
    EXPECT_EQ(tesk_prot_autoc_write_J23, h23->mac.ops.write_link_control);
    EXPECT_EQ(tesk_setup_sfp_modules_J23, h23->mac.ops.setup_sfp);
    EXPECT_EQ(tesk_init_phy_ops_J23, h23->phy.ops.init);
    EXPECT_EQ(tesk_read_eeprom_J23, h23->eeprom.ops.read);
    EXPECT_EQ(128u, h23->mac.num_rar_entries);
    EXPECT_EQ(128u, h23->mac.max_tx_queues);
    EXPECT_EQ(1u, h23->mac.rar_highwater);
    EXPECT_EQ(tesk_reset_hw_J21, h21->mac.ops.reset_hw);
    EXPECT_EQ(tesk_check_mac_link_J21, h21->mac.ops.check_link);
    EXPECT_EQ(tesk_fc_enable_J21, h21->mac.ops.fc_enable);
    EXPECT_EQ(tesk_init_phy_ops_J21, h21->phy.ops.init);
    // J21 has no such operation; its slot stays null, and code shared by the generations has to
    // expect that.
    EXPECT_EQ(nullptr, h21->mac.ops.set_vlvf);
    // J21 has 16 address entries against 128 on J23. The J21 table test raises this field to 32 to
    // get at the upper bank.
    EXPECT_EQ(16u, h21->mac.num_rar_entries);
    EXPECT_EQ(32u, h21->mac.max_tx_queues);
    EXPECT_EQ(64u, h21->mac.max_rx_queues);
}

// Without force, the link state picks the reset bit: link up gives TESK_J23_CTRL_RESET and link
// down TESK_J23_CTRL_LINK_RESET. force_full_reset selects the link reset even though the link is
// up.
TEST_F(TeskJ21J23MacSim, J23ResetUsesTheLinkResetUnlessTheLinkIsUp)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        bool Force;
        uint32_t Bit;
    } cases[] = {
        {"link up", kJ23Bus, false, TESK_J23_CTRL_RESET},
        {"link down", kJ23DownBus, false, TESK_J23_CTRL_LINK_RESET},
        {"forced full reset", kJ23Bus, true, TESK_J23_CTRL_LINK_RESET},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        // Set in each case, also to false, because the open leaves force_full_reset on; without
        // this the "link up" case would take the link reset.
        hw->force_full_reset = c.Force;
        // Starts at a value other than the expected one, so the check fails if the lambda does not
        // run.
        int32_t status = 1;
        const auto writes = TeskMacWritesOf(c.Bus, [&] { status = tesk_reset_hw(hw); });
        EXPECT_EQ(TESK_SUCCESS, status);
        // Comparing with a one-element list also proves that the reset was started just once.
        EXPECT_EQ(std::vector<uint32_t>{c.Bit}, ResetWrites(writes)) << TeskDescribeWrites(writes);
        // The first reset keeps the link-control words it found.
        EXPECT_TRUE(hw->mac.saved_link_control_valid);
        // Compares the saved word with the register as it stands after the reset, so the reset
        // must not have changed link control either.
        EXPECT_EQ(KepReadMacRegister32Value(adapter.Handle, TESK_J23_AUTOC), hw->mac.saved_link_control);
        EXPECT_EQ(128u, hw->mac.num_rar_entries); // no SAN address in this NVM
    }
}

// Two resets are needed: the first finds no saved words and takes them from the registers, and the
// second finds the registers changed and restores them.
TEST_F(TeskJ21J23MacSim, J23ResetPutsTheKeptLinkControlWordsBack)
{
    TeskOpenedAdapter adapter(kJ23Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    // With the link up and no force, the reset uses TESK_J23_CTRL_RESET, which is the first write
    // expected from the second reset.
    hw->force_full_reset = false;
    // Stored before the first reset, since that is the reset that decides which words are kept.
    Store(kJ23Bus, TESK_J23_AUTOC, 0xC000A000u);
    Store(kJ23Bus, TESK_J23_AUTOC2,
          0x70020005u); // pipeline bits set: cleared before they are kept
    ASSERT_EQ(TESK_SUCCESS, tesk_reset_hw(hw));
    EXPECT_EQ(0xC000A000u, hw->mac.saved_link_control);
    // 0x70020005 without its bits 0x70000000 is 0x00020005. Keeping those bits would make a later
    // restore set them again.
    EXPECT_EQ(0x00020005u, hw->mac.saved_link_control_2);
    // Something changes both words; the next reset writes the kept ones
    // back: the link-control word with the pipeline restart, the upper half
    // of the second word over its current lower half.
    Store(kJ23Bus, TESK_J23_AUTOC, 0x00006000u);
    // Shows how the second word is merged: the upper half 0x0002 comes from the kept 0x00020005
    // and the lower half 0x0007 from this register value, giving the expected 0x00020007.
    Store(kJ23Bus, TESK_J23_AUTOC2, 0x00010007u);
    // Link control is expected three times. First comes the kept word 0xC000A000, then the restart
    // with bit 15 flipped, 0xC0003000, then the restart with the true mode, 0xC000B000. The second
    // word follows only after that.
    const auto writes = TeskMacWritesOf(kJ23Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_reset_hw(hw)); });
    // (The stopped adapter's PCIe primary disable stays set in device
    // control.)
    EXPECT_TRUE(InOrder(writes, {{TESK_CTRL, TESK_J23_CTRL_RESET | TESK_CTRL_GIO_DIS},
                                 {TESK_J23_AUTOC, 0xC000A000u},
                                 {TESK_J23_AUTOC, (0xC000A000u | TESK_J23_AUTOC_RESTART) ^ TESK_J23_AUTOC_LMS_BIT15},
                                 {TESK_J23_AUTOC, 0xC000A000u | TESK_J23_AUTOC_RESTART},
                                 {TESK_J23_AUTOC2, 0x00020007u}}))
        << TeskDescribeWrites(writes);
}

TEST_F(TeskJ21J23MacSim, AResetThatNeverCompletesTimesOut)
{
    const struct {
        const char *Fault;
        uint8_t Bus;
    } cases[] = {{"j23.reset_stuck", kJ23Bus}, {"j21.reset_stuck", kJ21Bus}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fault);
        // Restarts the access layer, so it has to come before the adapter is opened; a handle from
        // before it would belong to the layer that was shut down.
        SetFault(c.Fault, "yes");
        {
            // The inner block ends the adapter's life before the fault is switched off below,
            // which shuts the layer down again.
            TeskOpenedAdapter adapter(c.Bus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            tesk_hw *hw = adapter.Hw();
            const uint64_t before = SimClockNow();
            // Starts at 0 because an error is expected here: a reset that wrongly reports success,
            // or does not run, is caught.
            int32_t status = 0;
            const auto writes = TeskMacWritesOf(c.Bus, [&] { status = tesk_reset_hw(hw); });
            // The virtual clock counts nanoseconds, so dividing by 1000 gives microseconds.
            const uint64_t elapsedUs = (SimClockNow() - before) / 1000u;
            EXPECT_EQ(TESK_ERR_RESET_FAILED, status);
            // Ten polls a microsecond apart, then the 50 ms settle: the reset
            // sequence still finishes (the permanent address is read again).
            EXPECT_GE(elapsedUs, 50000u + 10u);
            // The upper limit leaves room for one settle time only: a second round of 50 ms would
            // take the total past 60000.
            EXPECT_LT(elapsedUs, 60000u);
            // The timeout is reported after a single attempt; the reset is not started again.
            EXPECT_EQ(1u, ResetWrites(writes).size()) << TeskDescribeWrites(writes);
            EXPECT_TRUE(hw->mac.saved_link_control_valid);
        }
        // A null value is turned into "off" by SetFault, so the next case runs with only its own
        // fault active.
        SetFault(c.Fault, nullptr);
    }
}

// The same restart sequence is written in both cases; only the wait differs. With a partner it
// ends after 4 ms, and without one it lasts ten times as long, 40 ms, and returns
// TESK_ERR_RESET_FAILED.
TEST_F(TeskJ21J23MacSim, PipelineRestartWaitsForThePartner)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        int32_t Status;
        uint64_t MinUs;
        uint64_t MaxUs;
    } cases[] = {
        {"partner answers", kJ23Bus, TESK_SUCCESS, 4000, 4100},
        {"no partner", kJ23DownBus, TESK_ERR_RESET_FAILED, 40000, 40100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        // The writes follow from this word: 0xC000 with the restart bit 0x1000 is 0xD000, and
        // flipping bit 15 gives 0x5000. The flipped word is written first and the true one second,
        // so the register ends with the mode it had.
        Store(c.Bus, TESK_J23_AUTOC, 0x0000C000u);
        // Pipeline bits that the restart has to clear first, hence the expected write of 0 to the
        // second word.
        Store(c.Bus, TESK_J23_AUTOC2, 0x50000000u);
        const uint64_t before = SimClockNow();
        int32_t status = 1;
        const auto writes = TeskMacWritesOf(c.Bus, [&] { status = tesk_reset_pipeline_J23(adapter.Hw()); });
        const uint64_t elapsedUs = (SimClockNow() - before) / 1000u;
        EXPECT_EQ(c.Status, status);
        EXPECT_GE(elapsedUs, c.MinUs);
        EXPECT_LT(elapsedUs, c.MaxUs);
        const std::vector<Write> expected = {
            {TESK_J23_AUTOC2, 0}, {TESK_J23_AUTOC, 0x00005000u}, {TESK_J23_AUTOC, 0x0000D000u}};
        // Unlike InOrder this allows no extra writes. Comparing the described text lets a failure
        // print both lists in readable form.
        EXPECT_EQ(TeskDescribeWrites(expected), TeskDescribeWrites(writes));
    }
}

// The field 0xE000 selects the mode, and in the backplane modes more bits add speeds. In
// 0x4001E000 the field 0xE000 alone gives 100 Mb/s, 0x00010000 adds 10 Gb/s and 0x40000000 adds 1
// Gb/s. With 0x8000 and no such bit the speeds are 0, which is still a success.
TEST_F(TeskJ21J23MacSim, J23LinkCapabilitiesFollowTheLinkModeSelect)
{
    const struct {
        uint32_t Autoc;
        uint32_t Speeds;
        bool Autoneg;
    } cases[] = {
        {0x00000000, TESK_LINK_SPEED_1GB_FULL, false},
        {0x00002000, TESK_LINK_SPEED_10GB_FULL, false},
        {0x00004000, TESK_LINK_SPEED_1GB_FULL, true},
        {0x00006000, TESK_LINK_SPEED_10GB_FULL, false},
        {0x00008000, 0, true},
        {0x00018000, TESK_LINK_SPEED_10GB_FULL, true},
        {0x4000C000, TESK_LINK_SPEED_1GB_FULL, true},
        {0xC000C000, TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, true},
        {0x0000A000, TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_100_FULL, false},
        {0x0000E000, TESK_LINK_SPEED_100_FULL, true},
        {0x4001E000, TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, true},
    };
    TeskOpenedAdapter adapter(kJ23Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Autoc));
        // A kept word takes precedence over the register, so it is marked invalid before each row;
        // otherwise the stored value would not be looked at.
        hw->mac.saved_link_control_valid = false;
        Store(kJ23Bus, TESK_J23_AUTOC, c.Autoc);
        // Both outputs start at wrong values, the second as the opposite of what is expected, so
        // the call must write each of them.
        uint32_t speeds = 0xFFFF;
        bool autoneg = !c.Autoneg;
        EXPECT_EQ(TESK_SUCCESS, tesk_get_link_capabilities_J23(hw, &speeds, &autoneg));
        EXPECT_EQ(c.Speeds, speeds);
        EXPECT_EQ(c.Autoneg, autoneg);
    }
    // A kept word wins over the register; dual-rate optics add both speeds.
    hw->mac.saved_link_control = 0x00002000u;
    hw->mac.saved_link_control_valid = true;
    hw->phy.multispeed_fiber = true;
    uint32_t speeds = 0;
    bool autoneg = false;
    EXPECT_EQ(TESK_SUCCESS, tesk_get_link_capabilities_J23(hw, &speeds, &autoneg));
    EXPECT_EQ(TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, speeds);
    EXPECT_TRUE(autoneg);
}

// The requested speeds are first cut down to those the current mode supports, and an empty result
// is TESK_ERR_LINK_SETUP. From 0xC001C000 a 1 Gb/s request drops the 10 Gb/s bits 0x80000000 and
// 0x00010000, leaving 0x4000C000. A 10 Gb/s request drops 0x40000000 instead, leaving 0x8001C000.
TEST_F(TeskJ21J23MacSim, J23LinkSetUpRewritesOnlyWhatTheSpeedsChange)
{
    const struct {
        const char *Name;
        uint32_t Autoc;
        uint32_t Autoc2;
        uint32_t Speeds;
        int32_t Status;
        uint32_t Written; // 0: no link-control write
    } cases[] = {
        {"1g only on KX4/KR", 0xC001C000, 0, TESK_LINK_SPEED_1GB_FULL, TESK_SUCCESS, 0x4000C000},
        {"10g only on KX4/KR", 0xC001C000, 0, TESK_LINK_SPEED_10GB_FULL, TESK_SUCCESS, 0x8001C000},
        {"nothing changes", 0xC001C000, 0, TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, TESK_SUCCESS, 0},
        {"no allowed speed", 0x00002000, 0, TESK_LINK_SPEED_1GB_FULL, TESK_ERR_LINK_SETUP, 0},
        {"1g select without the module path", 0x00000000, 0, TESK_LINK_SPEED_10GB_FULL, TESK_ERR_LINK_SETUP, 0},
        {"10g serial to 1g on the module path", 0x00006000, 0x00020000, TESK_LINK_SPEED_1GB_FULL, TESK_ERR_LINK_SETUP,
         0},
        {"keep-mode bit", 0x00000200, 0x00020000, TESK_LINK_SPEED_1GB_FULL, TESK_SUCCESS, 0},
    };
    TeskOpenedAdapter adapter(kJ23BackplaneBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the kept word from the open or an earlier row would decide the allowed
        // speeds in place of the stored one.
        hw->mac.saved_link_control_valid = false;
        Store(kJ23BackplaneBus, TESK_J23_AUTOC, c.Autoc);
        Store(kJ23BackplaneBus, TESK_J23_AUTOC2, c.Autoc2);
        int32_t status = 1;
        const auto writes =
            TeskMacWritesOf(kJ23BackplaneBus, [&] { status = tesk_setup_mac_link_J23(hw, c.Speeds, false); });
        EXPECT_EQ(c.Status, status);
        std::vector<Write> autoc;
        for (const Write &w : writes) {
            // Only link-control writes are judged here; writes to other registers are let through.
            if (w.offset == TESK_J23_AUTOC) {
                autoc.push_back(w);
            }
        }
        // Covers both the refused rows and those where the mode already fits. In the second group
        // the call succeeds without a restart, so a link in use is not disturbed.
        if (c.Written == 0) {
            EXPECT_TRUE(autoc.empty()) << TeskDescribeWrites(autoc);
        } else {
            // The new word, then the pipeline restart around it.
            ASSERT_EQ(3u, autoc.size()) << TeskDescribeWrites(autoc);
            EXPECT_EQ(c.Written, autoc[0].value);
            EXPECT_EQ(c.Written | TESK_J23_AUTOC_RESTART, autoc[2].value);
        }
    }
    // The module path turns a 1 Gb/s select into the 10 Gb/s serial one.
    hw->mac.saved_link_control_valid = false;
    Store(kJ23BackplaneBus, TESK_J23_AUTOC, 0x00000000u);
    Store(kJ23BackplaneBus, TESK_J23_AUTOC2, 0x00020000u);
    // Set only after the loop, because it adds speeds to any mode and would turn the refused rows
    // into successes. Here it is needed: select 0 alone offers just 1 Gb/s, and the request would
    // be refused as in the row without the module path.
    hw->phy.multispeed_fiber = true; // both speeds allowed
    const auto writes =
        TeskMacWritesOf(kJ23BackplaneBus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_setup_mac_link_J23(hw, 0x80, false)); });
    // The select goes from 0x0000 to 0x6000. What differs from the refused row with the same
    // link-control word is 0x00020000 in the second word and the multispeed flag.
    EXPECT_TRUE(InOrder(writes, {{TESK_J23_AUTOC, 0x00006000u}})) << TeskDescribeWrites(writes);
}

// Three resets in a row on one adapter, each building on the state the one before it left: the
// first keeps the link-control word, the second restores it, and the third call repeats the reset.
TEST_F(TeskJ21J23MacSim, J21ResetAndTheRevisionZeroResetRepeated)
{
    TeskOpenedAdapter adapter(kJ21Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    // All ones make the cleared bits visible: 0xFFFFFFFF becomes 0xFFDBFDBF, so bits 6, 9, 18 and
    // 21 are cleared and the others survive.
    Store(kJ21Bus, TESK_J21_RESET_FIX_REGISTER, 0xFFFFFFFFu);
    Store(kJ21Bus, TESK_J21_AUTOC, 0xC0008000u);
    auto writes = TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_reset_hw(hw)); });
    EXPECT_EQ(std::vector<uint32_t>{TESK_J21_CTRL_RESET}, ResetWrites(writes)) << TeskDescribeWrites(writes);
    EXPECT_TRUE(InOrder(writes, {{TESK_J21_RESET_FIX_REGISTER, 0xFFDBFDBFu}})) << TeskDescribeWrites(writes);
    EXPECT_EQ(0xC0008000u, hw->mac.saved_link_control);
    // A later reset writes the kept word back when the register moved.
    Store(kJ21Bus, TESK_J21_AUTOC, 0x00002000u);
    writes = TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_reset_hw(hw)); });
    // The order matters: the kept word must follow the reset, since a word written before it could
    // be lost again.
    EXPECT_TRUE(InOrder(writes, {{TESK_CTRL, TESK_J21_CTRL_RESET | TESK_CTRL_GIO_DIS}, {TESK_J21_AUTOC, 0xC0008000u}}))
        << TeskDescribeWrites(writes);
    // Revision-0 parts are reset ten times in a row.
    writes = TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_reset_hw_rev_0_J21(hw)); });
    // Ten entries and no more, each with the same bit, so both a missing and an extra repetition
    // fail.
    EXPECT_EQ(std::vector<uint32_t>(10, TESK_J21_CTRL_RESET), ResetWrites(writes)) << TeskDescribeWrites(writes);
}

// J21 knows fewer modes than J23: selects 0x6000, 0xA000 and 0xE000 are errors here, while J23
// accepts them. For 0x8000 and 0xC000 the upper two bits name the speeds, so 0xC0008000 means
// both.
TEST_F(TeskJ21J23MacSim, J21LinkCapabilitiesFollowTheLinkModeSelect)
{
    const struct {
        uint32_t Autoc;
        int32_t Status;
        uint32_t Speeds;
        bool Autoneg;
    } cases[] = {
        {0x00000000, TESK_SUCCESS, TESK_LINK_SPEED_1GB_FULL, false},
        {0x00002000, TESK_SUCCESS, TESK_LINK_SPEED_10GB_FULL, false},
        {0x00004000, TESK_SUCCESS, TESK_LINK_SPEED_1GB_FULL, true},
        {0xC0008000, TESK_SUCCESS, TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, true},
        {0x4000C000, TESK_SUCCESS, TESK_LINK_SPEED_1GB_FULL, true},
        {0x00006000, TESK_ERR_LINK_SETUP, 0, false},
        {0x0000A000, TESK_ERR_LINK_SETUP, 0, false},
        {0x0000E000, TESK_ERR_LINK_SETUP, 0, false},
    };
    TeskOpenedAdapter adapter(kJ21Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Autoc));
        // As on J23, a word kept from before would hide the one stored for this row.
        hw->mac.saved_link_control_valid = false;
        Store(kJ21Bus, TESK_J21_AUTOC, c.Autoc);
        uint32_t speeds = 0;
        bool autoneg = false;
        EXPECT_EQ(c.Status, tesk_get_link_capabilities_J21(hw, &speeds, &autoneg));
        // On an error the outputs are not looked at; callers must check the status before using
        // them.
        if (c.Status == TESK_SUCCESS) {
            EXPECT_EQ(c.Speeds, speeds);
            EXPECT_EQ(c.Autoneg, autoneg);
        }
    }
}

// A VLAN sets one filter bit and one pool nibble. For 4095 the filter register is 0xA000 + 4 *
// (4095 >> 5) = 0xA1FC, bit 31. The nibble lies in byte bank (4095 >> 3) & 3 = 3, so at 0xA200 + 3
// * 0x200 + 0x1FC = 0xA9FC, shifted by (4095 & 7) * 4 = 28, which turns pool 0x9 into 0x90000000.
TEST_F(TeskJ21J23MacSim, J21PoolAndVlanTablesAtTheirRegisters)
{
    TeskOpenedAdapter adapter(kJ21Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    // The open sets 16, and index 16 would then be out of range. The field is only the bound the
    // calls check, so raising it lets entry 16 through and makes 32 the first refused index.
    hw->mac.num_rar_entries = 32; // reach the upper bank of entries
    const struct {
        const char *Name;
        uint32_t Vlan;
        uint32_t Pool;
        uint32_t IndexRegister;
        uint32_t IndexValue;
        uint32_t FilterRegister;
        uint32_t FilterValue;
    } cases[] = {
        {"vlan 4095", 4095, 0x9, 0xA9FC, 0x90000000u, 0xA1FC, 0x80000000u},
        {"vlan 0", 0, 0x3, 0xA200, 0x00000003u, 0xA000, 0x00000001u},
        {"vlan 10 beside vlan 0", 10, 0x5, 0xA400, 0x00000500u, 0xA000, 0x00000401u},
    };
    // The rows depend on their order. VLAN 10 shares filter register 0xA000 with VLAN 0, so its
    // write must keep the earlier bit: 0x400 | 0x1 = 0x401. Its nibble lies in the second bank,
    // 0xA400, as 0x5 << 8 = 0x500.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto writes =
            TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_set_vfta(hw, c.Vlan, c.Pool, true, false)); });
        // An exact comparison: two writes for each VLAN, the pool index before the filter bit.
        EXPECT_EQ(TeskDescribeWrites({{c.IndexRegister, c.IndexValue}, {c.FilterRegister, c.FilterValue}}), TeskDescribeWrites(writes));
    }
    // VLAN IDs have 12 bits, so 4096 is the first value past the end; 4095 was accepted above.
    EXPECT_EQ(TESK_ERR_PARAM, tesk_set_vfta(hw, 4096, 1, true, false));
    // Entry 16 is the first of the upper bank: its pool bits at 0xA284.
    auto writes = TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_set_qorvix(hw, 16, 0xA)); });
    // The pool number is shifted by 18 in both banks: 0xA becomes 0x280000 here, and 0x1 becomes
    // 0x40000 for entry 3 below.
    EXPECT_EQ(TeskDescribeWrites({{0xA284, 0xA0000 << 2}}), TeskDescribeWrites(writes));
    writes = TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_set_qorvix(hw, 3, 0x1)); });
    EXPECT_EQ(TeskDescribeWrites({{0x541C, 0x00040000}}), TeskDescribeWrites(writes));
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_set_qorvix(hw, 32, 1));
}

// Both cases ask for full flow control. At 1 Gb/s the receive bit TESK_J21_FCTRL_RFCE is missing
// from the expected word while the transmit setting stays, so the mode in effect depends on the
// link status at the time of the call.
TEST_F(TeskJ21J23MacSim, J21FullFlowControlOnAGigabitLinkOnlyTransmitsPause)
{
    const struct {
        const char *Name;
        uint32_t Links;
        uint32_t Fctrl;
        uint32_t Fccfg;
    } cases[] = {
        {"10 Gb/s", TESK_J21_LINKS_UP | TESK_J21_LINKS_10G, TESK_J21_FCTRL_RFCE | TESK_J21_FCTRL_DPF,
         TESK_FCCFG_TFCE_802_3X},
        {"1 Gb/s", TESK_J21_LINKS_UP, TESK_J21_FCTRL_DPF, TESK_FCCFG_TFCE_802_3X},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(kJ21Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        // The link status is stored before the call, because the operation reads the speed from it
        // to choose the mode.
        Store(kJ21Bus, TESK_J21_LINKS, c.Links);
        // Both registers start at 0, so the expected values hold only bits that this call has set.
        Store(kJ21Bus, TESK_J21_FCTRL, 0);
        Store(kJ21Bus, TESK_FCCFG, 0);
        hw->mac.fc.pause_time = 0x680;
        hw->mac.fc.requested_mode = TESK_FC_FULL;
        // The marks are shifted left by 10 and get the enable bit 31: 0x20 becomes 0x80008000, and
        // the low mark 0x10 becomes 0x80004000.
        hw->mac.fc.high_water[0] = 0x20;
        hw->mac.fc.low_water[0] = 0x10;
        const auto writes = TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_fc_enable(hw)); });
        // The pause time fills both halves of its register, 0x680 * 0x10001 = 0x06800680, and the
        // refresh value is half of it, 0x340.
        EXPECT_TRUE(InOrder(writes, {{TESK_J21_FCTRL, c.Fctrl},
                                     {TESK_FCCFG, c.Fccfg},
                                     {TESK_J21_FCRTL(0), 0x10u << 10 | 0x80000000u},
                                     {TESK_J21_FCRTH(0), 0x20u << 10 | 0x80000000u},
                                     {TESK_FCTTV(0), 0x680u * 0x10001u},
                                     {TESK_FCRTV, 0x340u}}))
            << TeskDescribeWrites(writes);
    }
    // Pause time 0 is refused before anything is written.
    TeskOpenedAdapter adapter(kJ21Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    adapter.Hw()->mac.fc.pause_time = 0;
    const auto writes =
        TeskMacWritesOf(kJ21Bus, [&] { EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_fc_enable(adapter.Hw())); });
    // The check comes first, so a refused call leaves the flow-control registers as they were.
    EXPECT_TRUE(writes.empty()) << TeskDescribeWrites(writes);
}

// Follows the bus request through its two outcomes, told apart by the grant bit in TESK_ESDP,
// which the test stores by hand in place of the other agent. In both of them the request must be
// dropped at the end, or the other agent could not use the bus.
TEST_F(TeskJ21J23MacSim, QsfpBoardAsksForTheSharedI2cBus)
{
    TeskOpenedAdapter adapter(kJ23QsfpBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    EXPECT_TRUE(hw->phy.qsfp_shared_i2c);
    EXPECT_EQ(tesk_read_i2c_byte_J23, hw->phy.ops.read_i2c_byte);
    // The PHY initializer's pin set-up: bits 0, 9, 16, 17 cleared, 8 set.
    Store(kJ23QsfpBus, TESK_ESDP, 0x00030203u);
    // The status is ignored, as only the pin writes matter here.
    auto writes = TeskMacWritesOf(kJ23QsfpBus, [&] { (void)hw->phy.ops.init(hw); });
    EXPECT_TRUE(InOrder(writes, {{TESK_ESDP, 0x00000102u}})) << TeskDescribeWrites(writes);
    // Keeps only the pin-register writes, so that writes to other registers during the same call
    // do not get in the way.
    const auto esdp = [](const std::vector<Write> &all) {
        std::vector<Write> pins;
        for (const Write &w : all) {
            if (w.offset == TESK_ESDP) {
                pins.push_back(w);
            }
        }
        return pins;
    };
    // The other agent never grants the bus: -18 after 200 polls 5 ms
    // apart, the request taken back.
    Store(kJ23QsfpBus, TESK_ESDP, 0);
    uint8_t byte = 0;
    int32_t status = 0;
    uint64_t before = SimClockNow();
    writes = TeskMacWritesOf(kJ23QsfpBus, [&] { status = tesk_read_i2c_byte(hw, 0, 0xA0, &byte); });
    uint64_t elapsedMs = (SimClockNow() - before) / 1000000u;
    EXPECT_EQ(TESK_ERR_I2C, status);
    // 200 polls of 5 ms make 1000 ms; the 10 ms of slack above that would not hide more than one
    // extra poll.
    EXPECT_GE(elapsedMs, 1000u);
    EXPECT_LT(elapsedMs, 1010u);
    // Just two pin writes: the request is set once, not again for each poll, and then withdrawn.
    EXPECT_EQ(TeskDescribeWrites({{TESK_ESDP, TESK_J23_ESDP_I2C_REQUEST}, {TESK_ESDP, 0}}), TeskDescribeWrites(esdp(writes)));
    // Granted at once: the module's identifier is read and no grant is
    // waited for.
    Store(kJ23QsfpBus, TESK_ESDP, TESK_J23_ESDP_I2C_GRANT);
    before = SimClockNow();
    writes = TeskMacWritesOf(kJ23QsfpBus, [&] { status = tesk_read_i2c_byte(hw, 0, 0xA0, &byte); });
    elapsedMs = (SimClockNow() - before) / 1000000u;
    EXPECT_EQ(TESK_SUCCESS, status);
    // 0x0D is the SFF identifier of a QSFP+ module, which fits the module_eeprom = qsfp_sr of this
    // adapter.
    EXPECT_EQ(0x0Du, byte);
    EXPECT_LT(elapsedMs, 5u);
    const auto pins = esdp(writes);
    // Has to stop the test on failure, because front() and back() may not be called on an empty
    // vector.
    ASSERT_FALSE(pins.empty());
    // The request is added to the value read from the register, so the grant bit appears in the
    // written word too.
    EXPECT_EQ(TESK_J23_ESDP_I2C_REQUEST | TESK_J23_ESDP_I2C_GRANT, pins.front().value);
    EXPECT_EQ(0u, pins.back().value & TESK_J23_ESDP_I2C_REQUEST);
}

// Works on bare records, as the answer rests on the device ID and the PHY type alone. A copper PHY
// overrides the device: 0x10FB with the generic copper PHY is copper. On J21 only
// TESK_PHY_TYPE_TNX does so, and 0x10C6 with the generic one stays fiber.
TEST_F(TeskJ21J23MacSim, MediaTypeByDeviceAndPhy)
{
    const struct {
        const char *Name;
        bool J21;
        uint16_t Device;
        uint32_t PhyType;
        uint32_t Media;
        bool Multispeed;
    } cases[] = {
        {"J23 backplane", false, 0x10F8, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_BACKPLANE, false},
        {"J23 fiber", false, 0x10FB, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_FIBER, false},
        {"J23 fiber with a copper PHY", false, 0x10FB, TESK_PHY_TYPE_GENERIC_COPPER, TESK_MEDIA_TYPE_COPPER_PHY, false},
        {"J23 QSFP", false, 0x1558, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_FIBER_QSFP, false},
        {"J23 soft rate select", false, 0x155D, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_FIBER_FIXED, true},
        {"J23 CX4", false, 0x10F9, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_CX4, false},
        {"J23 unlisted", false, 0x1509, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_UNKNOWN, false},
        {"J21 backplane", true, 0x1508, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_BACKPLANE, false},
        {"J21 copper", true, 0x150B, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_COPPER_PHY, false},
        {"J21 CX4", true, 0x10EC, TESK_PHY_TYPE_UNKNOWN, TESK_MEDIA_TYPE_CX4, false},
        {"J21 fiber with the J21 copper PHY", true, 0x10C6, TESK_PHY_TYPE_TNX, TESK_MEDIA_TYPE_COPPER_PHY, false},
        {"J21 generic copper PHY is not copper", true, 0x10C6, TESK_PHY_TYPE_GENERIC_COPPER, TESK_MEDIA_TYPE_FIBER,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Zeroed for each row, so multispeed_fiber can only be true if this call has set it.
        tesk_hw hw = {};
        hw.device_id = c.Device;
        hw.phy.type = c.PhyType;
        EXPECT_EQ(c.Media, c.J21 ? tesk_get_media_type_J21(&hw) : tesk_get_media_type_J23(&hw));
        // The lookup has a side effect: for device 0x155D it also sets multispeed_fiber, which the
        // link capabilities and link set-up then use.
        EXPECT_EQ(c.Multispeed, hw.phy.multispeed_fiber);
    }
}

// The select field picks the group and further bits the layer. For 0x2000, bit 0x100 means CX4,
// bit 0x80 KX4 and neither XAUI, while both together (0x2180) give 0. For 0xC0018000, the bits
// 0x40000000, 0x80000000 and 0x00010000 add KX, KX4 and KR.
TEST_F(TeskJ21J23MacSim, J23PhysicalLayersByTheLinkMode)
{
    const struct {
        uint32_t Autoc;
        uint64_t Layer;
    } cases[] = {
        {0x00006000, TESK_PHYSICAL_LAYER_10GBASE_KR},
        {0xC0018000,
         TESK_PHYSICAL_LAYER_1000BASE_KX | TESK_PHYSICAL_LAYER_10GBASE_KX4 | TESK_PHYSICAL_LAYER_10GBASE_KR},
        {0x4000C000, TESK_PHYSICAL_LAYER_1000BASE_KX},
        {0xC001A000, 0},
        {0xC001E000, 0},
        {0x00002100, TESK_PHYSICAL_LAYER_10GBASE_CX4},
        {0x00002080, TESK_PHYSICAL_LAYER_10GBASE_KX4},
        {0x00002000, TESK_PHYSICAL_LAYER_10GBASE_XAUI},
        {0x00002180, 0},
        {0x00000200, TESK_PHYSICAL_LAYER_1000BASE_KX | TESK_PHYSICAL_LAYER_1000BASE_BX},
        {0x00004200, TESK_PHYSICAL_LAYER_1000BASE_KX | TESK_PHYSICAL_LAYER_1000BASE_BX},
    };
    TeskOpenedAdapter adapter(kJ23BackplaneBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    // No PHY type that could supply a layer of its own, so the rows test the link-control word.
    hw->phy.type = TESK_PHY_TYPE_NONE;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Autoc));
        Store(kJ23BackplaneBus, TESK_J23_AUTOC, c.Autoc);
        // Cleared in each round so that the second word has no part in the result.
        Store(kJ23BackplaneBus, TESK_J23_AUTOC2, 0);
        EXPECT_EQ(c.Layer, tesk_get_supported_physical_layer(hw));
    }
}

// NVM words the EEPROM read slot answers in the module set-up test; others
// fail.
std::map<uint16_t, uint16_t> g_words;

// A plain function with a global table behind it, because the EEPROM slot is a function pointer
// and cannot hold a lambda with captures.
int32_t ReadWord(tesk_hw *, uint16_t offset, uint16_t *data)
{
    auto found = g_words.find(offset);
    if (found == g_words.end()) {
        // The output is left untouched on failure. Removing an offset from the table is therefore
        // enough to make that word unreadable.
        return TESK_ERR_EEPROM;
    }
    *data = found->second;
    return TESK_SUCCESS;
}

// The first row traced: the list pointer 0x100 leads to the pair 6, 0x200 at 0x101 and 0x102. The
// data then starts at 0x201, and 0x1234 and 0x5678 go to TESK_J23_CORECTL. 0xFFFF ends both the
// list and the data and is not written. Link control follows as 0x6000, then the restart pair
// 0xF000 and 0x7000.
TEST_F(TeskJ21J23MacSim, ModuleSetUpLoadsTheAnalogSequenceAndTheSerialMode)
{
    const struct {
        const char *Name;
        uint16_t ListPointer; // word 0x2B
        bool Broken;          // the sequence's second word cannot be read
        uint32_t SfpType;
        int32_t Status;
        std::vector<uint32_t> Analog;
        std::vector<uint32_t> Autoc;
    } cases[] = {
        {"sequence of the module",
         0x100,
         false,
         TESK_SFP_TYPE_SRLR_CORE1,
         TESK_SUCCESS,
         {0x1234, 0x5678},
         {0x6000, 0xF000, 0x7000}},
        {"no list: nothing to load", 0, false, TESK_SFP_TYPE_SRLR_CORE1, TESK_SUCCESS, {}, {}},
        {"no module identified yet", 0x100, false, TESK_SFP_TYPE_UNKNOWN, TESK_SUCCESS, {}, {}},
        {"a word that cannot be read", 0x100, true, TESK_SFP_TYPE_SRLR_CORE1, TESK_ERR_PHY, {0x1234}, {}},
    };
    TeskOpenedAdapter adapter(kJ23Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    // Replaced after the open, which fills the slot with the J23 read function; set any earlier,
    // it would be overwritten.
    hw->eeprom.ops.read = ReadWord;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Rebuilt for each row, which also puts back the word that the broken row removes.
        g_words = {{TESK_PHY_INIT_OFFSET_NL, c.ListPointer},
                   {0x101, 6},
                   {0x102, 0x200},
                   {0x103, 0xFFFF},
                   {0x201, 0x1234},
                   {0x202, 0x5678},
                   {0x203, 0xFFFF}};
        if (c.Broken) {
            // The first data word at 0x201 still reads, so 0x1234 is already written when the
            // failure comes. What was written is not undone, but link control must stay untouched.
            g_words.erase(0x202);
        }
        hw->phy.sfp_type = c.SfpType;
        // Set to a real function in each round, since the set-up clears the slot; otherwise a null
        // left by an earlier row would pass the check at the end.
        hw->phy.ops.reset = tesk_reset_phy_generic;
        // Both the kept word and the register start at 0, so the serial mode 0x6000 counts as a
        // change and is written.
        hw->mac.saved_link_control = 0;
        Store(kJ23Bus, TESK_J23_AUTOC, 0);
        int32_t status = 1;
        const auto writes = TeskMacWritesOf(kJ23Bus, [&] { status = tesk_setup_sfp_modules_J23(hw); });
        EXPECT_EQ(c.Status, status);
        std::vector<uint32_t> analog;
        std::vector<uint32_t> autoc;
        uint32_t sync = 0;
        for (const Write &w : writes) {
            if (w.offset == TESK_J23_CORECTL) {
                analog.push_back(w.value);
            } else if (w.offset == TESK_J23_AUTOC) {
                autoc.push_back(w.value);
            } else if (w.offset == hw->reg_values->sw_fw_sync) {
                // Only the last write is kept, since the state in which the semaphore is left is
                // what counts. It stays 0 if the call did not touch the register.
                sync = w.value;
            }
        }
        EXPECT_EQ(c.Analog, analog) << TeskDescribeWrites(writes);
        EXPECT_EQ(c.Autoc, autoc) << TeskDescribeWrites(writes);
        // The MAC-register semaphore is given back on every way out.
        EXPECT_EQ(0u, sync & TESK_GSSR_MAC_CSR_SM);
        // Once a module is identified the PHY reset slot is cleared, also when there is no list or
        // a word cannot be read. For an unknown module the test makes no demand on the slot.
        if (c.SfpType != TESK_SFP_TYPE_UNKNOWN) {
            EXPECT_EQ(nullptr, hw->phy.ops.reset);
        }
    }
}

} // namespace
