// The J21/J23 link-mode change and the loopback wiring of the link
// operations on simulated adapters: the mode's fields written into the
// control words with the restart (and the J23 pipeline restart), the link
// reset putting the port into the loopback its settings ask for, and the
// link state reporting the loopback the port is found in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepregister.h"
#include "sim_fw10.h"
#include "tesk_J23.h"
#include "tesk_init_test_host.h"
#include "tesk_link_mode.h"
#include "tesk_opened_adapter.h"
#include "tesk_sim_writes.h"

namespace {

// Sets link modes and loopbacks on simulated J21 and J23 adapters and checks what reached the
// registers. Most checks go through the adapter handle: a call changes the mode or resets the
// link, and then the logged writes, the words kept in the hardware structure or the reported link
// state are compared with fixed numbers. The loopback tests are sequences in which each reset
// starts from the state the one before left, so their steps cannot be reordered.
constexpr uint8_t kJ21Bus = 0x51;
constexpr uint8_t kJ23Bus = 0x52;
// The bus in each location has to match kJ21Bus or kJ23Bus, since the tests open an adapter and
// collect its writes by bus number.
constexpr char kHost[] =
    "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
    "\n[adapter j21]\nfamily = 10g\nlocation = 0000:51:00.0\ndevice = 0x10C6\ndriver = teskn\nrevision = 0x01\n"
    "link = Up\nregister_write_log = yes\n"
    "\n[adapter j23]\nfamily = 10g\nlocation = 0000:52:00.0\ndevice = 0x10FB\ndriver = teskn\nrevision = 0x01\n"
    "link = Up\nregister_write_log = yes\n";

constexpr uint32_t kMacControl = 0x4240u;
constexpr uint32_t kMacLoopback = 0x8000u;

using Write = SimFw10RegisterWrite;

class TeskLinkModeLoopback : public TeskOnSimHost {
protected:
    TeskLinkModeLoopback() : TeskOnSimHost(kHost) {}
};

// Keeps the order in which the writes were made, which the sequence comparison below relies on. An
// offset that was not written gives an empty list.
std::vector<Write> Only(const std::vector<Write> &Writes, uint32_t Offset)
{
    std::vector<Write> kept;
    for (const Write &w : Writes) {
        if (w.offset == Offset) {
            kept.push_back(w);
        }
    }
    return kept;
}

// The state starts zeroed and the status check does not stop the test, so after a failed call the
// field is still read and returned, next to the recorded failure.
uint32_t LoopbackOfLinkState(KEP_ADAPTER_HANDLE Handle)
{
    KEP_LINK_STATE state = {};
    EXPECT_EQ(KEP_SUCCESS, KepGetLinkState(Handle, &state));
    return KepGetLe32(state.Bytes + KEP_LINK_STATE_OFFSET_LOOPBACK);
}

// Fields not named here stay zero. Size is filled in because the structure carries its own length
// to KepResetLink.
KEP_LINK_SETTINGS Forced(uint32_t Speed, uint32_t Loopback)
{
    KEP_LINK_SETTINGS settings = {};
    settings.Size = sizeof settings;
    settings.ForcedSpeedDuplex = Speed;
    settings.LoopbackMode = Loopback;
    return settings;
}

TEST_F(TeskLinkModeLoopback, SetLinkModeWritesTheModeAndRestarts)
{
    // Each row gives the words before the call, the mode code and the words expected after it.
    // Bits outside the mode must survive: 0x40000000 with code 16 becomes 0x40006000, keeping bit
    // 30. Bits of the old mode must go: code 15 turns 0x00000200 into 0x00004000, yet leaves the
    // second word at 0x00010000 because that mode does not change it.
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Autoc;  // before
        uint32_t Autoc2; // before
        uint32_t Code;
        uint32_t NewAutoc;
        uint32_t NewAutoc2;
    } cases[] = {
        {"J23 SFI serial", kJ23Bus, 0x40000000, 0x00000000, 16, 0x40006000, 0x00020000},
        {"J23 KR/KX4/KX/SGMII", kJ23Bus, 0x00006000, 0x00020000, 21, 0x0000E280, 0x00000000},
        {"J23 SFI 1gb with AN", kJ23Bus, 0x00000200, 0x00010000, 15, 0x00004000, 0x00010000},
        {"J23 SGMII KX", kJ23Bus, 0x00000000, 0x00000000, 22, 0x0000A200, 0x00000000},
        {"J21 KX/KX4 with clause 37", kJ21Bus, 0x00000000, 0, 9, 0x0000C280, 0},
        {"J21 BX", kJ21Bus, 0x00000200, 0, 10, 0x00000000, 0},
        {"J21 XAUI", kJ21Bus, 0x00000100, 0, 6, 0x00002000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        Store(c.Bus, TESK_REG_AUTOC, c.Autoc);
        Store(c.Bus, TESK_REG_AUTOC2, c.Autoc2);
        const bool j23 = c.Bus == kJ23Bus;
        KEP_STATUS status = 1;
        const auto writes = TeskMacWritesOf(c.Bus, [&] { status = KepSetLinkMode(adapter.Handle, c.Code); });
        EXPECT_EQ(KEP_SUCCESS, status);
        std::vector<Write> expected;
        // The XOR turns bit 15 over whichever way it stood: a select of 0x6000 gains it for the
        // middle write, while 0xE280 loses it. The last write restores the wanted select, so the
        // order matters as much as the values.
        if (j23) {
            // The second word, the first with the restart, then the pipeline
            // restart: the select's bit 15 turned over and back.
            expected = {{TESK_REG_AUTOC2, c.NewAutoc2},
                        {TESK_REG_AUTOC, c.NewAutoc | TESK_J23_AUTOC_RESTART},
                        {TESK_REG_AUTOC, (c.NewAutoc | TESK_J23_AUTOC_RESTART) ^ TESK_J23_AUTOC_LMS_BIT15},
                        {TESK_REG_AUTOC, c.NewAutoc | TESK_J23_AUTOC_RESTART}};
        } else {
            expected = {{TESK_REG_AUTOC, c.NewAutoc | TESK_J23_AUTOC_RESTART}};
        }
        // Both words are collected in one pass instead of one list per offset, because the second
        // word has to be seen going out before the restart in the first.
        std::vector<Write> words;
        for (const Write &w : writes) {
            if (w.offset == TESK_REG_AUTOC || w.offset == TESK_REG_AUTOC2) {
                words.push_back(w);
            }
        }
        EXPECT_EQ(TeskDescribeWrites(expected), TeskDescribeWrites(words));
        // The words are kept, and the mode reads back.
        const tesk_hw *hw = adapter.Hw();
        EXPECT_TRUE(hw->mac.saved_link_control_valid);
        // The kept word is compared without the restart bit, although the value written to the
        // register carried it.
        EXPECT_EQ(c.NewAutoc, hw->mac.saved_link_control);
        if (j23) {
            EXPECT_EQ(c.NewAutoc2, hw->mac.saved_link_control_2);
        }
        EXPECT_EQ(c.Code, KepGetLinkMode(adapter.Handle));
    }
}

// The starting values are chosen so that the source shows in the result. Bits 31 and 16 of the
// first kept word and bit 2 of the second are absent from the registers, so 0x80016000 and
// 0x00010004 can come out only if the kept words were the base.
TEST_F(TeskLinkModeLoopback, SetLinkModeStartsFromTheKeptWords)
{
    TeskOpenedAdapter adapter(kJ23Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    // The registers say something else: the kept words win.
    Store(kJ23Bus, TESK_REG_AUTOC, 0x0000E280u);
    Store(kJ23Bus, TESK_REG_AUTOC2, 0x00030000u);
    hw->mac.saved_link_control = 0x80010000u;
    hw->mac.saved_link_control_2 = 0x00000004u;
    hw->mac.saved_link_control_valid = true;
    EXPECT_EQ(KEP_SUCCESS, _KepTeskSetLinkMode(adapter.Handle, 18));
    EXPECT_EQ(0x80016000u, hw->mac.saved_link_control);
    EXPECT_EQ(0x00010004u, hw->mac.saved_link_control_2);
    // A null handle must come back as an invalid handle status.
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepTeskSetLinkMode(nullptr, 18));
}

TEST_F(TeskLinkModeLoopback, J23LinkResetAppliesTheLoopbackAndTheLinkStateFindsIt)
{
    TeskOpenedAdapter adapter(kJ23Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    EXPECT_EQ(KEP_LOOPBACK_NONE, LoopbackOfLinkState(handle));
    // MAC loopback at 10 Gb/s.
    KEP_LINK_SETTINGS settings = Forced(TESK_LINK_SPEED_10GB_FULL, KEP_LOOPBACK_MAC);
    EXPECT_EQ(KEP_SUCCESS, KepResetLink(handle, &settings, nullptr));
    EXPECT_NE(0u, KepReadMacRegister32Value(handle, kMacControl) & kMacLoopback);
    EXPECT_EQ(KEP_LOOPBACK_MAC, LoopbackOfLinkState(handle));
    // Transceiver loopback: the MAC loopback is taken back first, the
    // select becomes 011 with the pipeline restarted by the loopback and
    // once more by the link reset.
    settings = Forced(TESK_LINK_SPEED_10GB_FULL, KEP_LOOPBACK_TRANSCEIVER);
    const auto writes =
        TeskMacWritesOf(kJ23Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepResetLink(handle, &settings, nullptr)); });
    EXPECT_EQ(0u, KepReadMacRegister32Value(handle, kMacControl) & kMacLoopback);
    const auto autoc = Only(writes, TESK_REG_AUTOC);
    // Skips writes made while another select was still in place, so the comparison begins at the
    // first word that carries 011.
    size_t first = 0;
    while (first < autoc.size() && (autoc[first].value & TESK_AUTOC_LMS_MASK) != 0x6000u) {
        first++;
    }
    // Stops here with the writes listed if no such word was found; the tail would otherwise be
    // empty and the mismatch harder to read.
    ASSERT_LT(first, autoc.size()) << TeskDescribeWrites(autoc);
    const std::vector<Write> tail(autoc.begin() + static_cast<std::ptrdiff_t>(first), autoc.end());
    // 0x7000 is the select 0x6000 with 0x1000 set. Turning bit 15 over gives 0xF000 and turning it
    // back gives 0x7000, so the two restarts add two such pairs after the first write. The tail
    // runs to the end of the log, so an extra write fails too.
    const std::vector<Write> expected = {{TESK_REG_AUTOC, 0x7000},
                                         {TESK_REG_AUTOC, 0xF000},
                                         {TESK_REG_AUTOC, 0x7000},
                                         {TESK_REG_AUTOC, 0xF000},
                                         {TESK_REG_AUTOC, 0x7000}};
    EXPECT_EQ(TeskDescribeWrites(expected), TeskDescribeWrites(tail));
    // Read from the simulated device itself, so the check does not depend on the link state code
    // tested next.
    EXPECT_EQ(0x02u, SimFw10AnalogRegister(TeskSimDevice(kJ23Bus), 4, 0x86) & 0x02u);
    EXPECT_EQ(KEP_LOOPBACK_TRANSCEIVER, LoopbackOfLinkState(handle));
    // Back to no loopback at 10 Gb/s, which the select 011 offers.
    settings = Forced(TESK_LINK_SPEED_10GB_FULL, KEP_LOOPBACK_NONE);
    EXPECT_EQ(KEP_SUCCESS, KepResetLink(handle, &settings, nullptr));
    EXPECT_EQ(0u, SimFw10AnalogRegister(TeskSimDevice(kJ23Bus), 4, 0x86) & 0x02u);
    EXPECT_EQ(KEP_LOOPBACK_NONE, LoopbackOfLinkState(handle));
}

TEST_F(TeskLinkModeLoopback, J21TransceiverLoopbackThroughTheLinkReset)
{
    TeskOpenedAdapter adapter(kJ21Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_LINK_SETTINGS settings = Forced(TESK_LINK_SPEED_10GB_FULL, KEP_LOOPBACK_TRANSCEIVER);
    // 10 Gb/s is accepted here together with the loopback; the same speed is refused below once no
    // loopback is asked for.
    EXPECT_EQ(KEP_SUCCESS, KepResetLink(adapter.Handle, &settings, nullptr));
    EXPECT_EQ(0x01u, SimFw10AnalogRegister(TeskSimDevice(kJ21Bus), 0, 0x24) & 0x01u);
    EXPECT_EQ(KEP_LOOPBACK_TRANSCEIVER, LoopbackOfLinkState(adapter.Handle));
    // Leaving it for a speed the link mode (select 000: 1 Gb/s) does not
    // offer is refused and changes nothing; at 1 Gb/s it is left.
    settings = Forced(TESK_LINK_SPEED_10GB_FULL, KEP_LOOPBACK_NONE);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepResetLink(adapter.Handle, &settings, nullptr));
    // The refused reset must leave the loopback running, which also gives the 1 Gb/s reset
    // something to undo.
    EXPECT_EQ(KEP_LOOPBACK_TRANSCEIVER, LoopbackOfLinkState(adapter.Handle));
    settings = Forced(TESK_LINK_SPEED_1GB_FULL, KEP_LOOPBACK_NONE);
    EXPECT_EQ(KEP_SUCCESS, KepResetLink(adapter.Handle, &settings, nullptr));
    EXPECT_EQ(0u, SimFw10AnalogRegister(TeskSimDevice(kJ21Bus), 0, 0x24) & 0x01u);
    EXPECT_EQ(KEP_LOOPBACK_NONE, LoopbackOfLinkState(adapter.Handle));
}

} // namespace
