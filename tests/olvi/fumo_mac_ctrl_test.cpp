// The generic MAC's adaptive inter-frame spacing, 8-bit indirect control
// register writes, host-interface byte checksum and adapter stop, on the
// register model and the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic_mac_fixture.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_mac_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

namespace {

// These tests drive the control routines through their success, limit and refusal paths and check
// return codes, record fields, logged register writes and debug text. Polling runs on a virtual
// clock, whose wait count and elapsed time are compared before and after a call. The adaptive
// spacing test is one continuous sequence: reset loads the limits, repeated updates climb to the
// maximum, and falling traffic ends the mode, so its steps depend on their order.
constexpr uint32_t kAit = 0x0458;
constexpr uint32_t kImc = 0x00D8;
constexpr uint32_t kCtrlReg = 0x0024;

class FumoMacCtrlTest : public FumoGenericMacTest {};

TEST_F(FumoMacCtrlTest, EightBitWriteWaitsForReady)
{
    // The register model reads back what was written, so the ready bit is
    // clear unless the written address word sets it.
    uint64_t start = SimClockNow();
    uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_8bit_ctrl_reg_generic(&hw(), kCtrlReg, 0x12, 0xAB));
    EXPECT_EQ(640u, SimClockWaitCount() - waits);
    EXPECT_EQ(3200u, (SimClockNow() - start) / 1000u) << "640 x 5 us";
    ASSERT_FALSE(model_.Writes().empty());
    // The word carries the address above the data byte: 0x12 << 8 | 0xAB = 0x12AB. Bit 31 is clear
    // in it, which is why the poll above timed out.
    EXPECT_EQ(std::make_pair(kCtrlReg, 0x000012ABu), model_.Writes().front());

    // An address word that reaches bit 31: the ready bit reads set.
    start = SimClockNow();
    waits = SimClockWaitCount();
    // The routine shifts the address left by 8, so 0x00800000 lands on bit 31, and the echoed word
    // 0x80000001 looks ready at the first read.
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_8bit_ctrl_reg_generic(&hw(), kCtrlReg, 0x80000000u >> 8, 0x01));
    EXPECT_EQ(1u, SimClockWaitCount() - waits) << "one wait before the first read";
    EXPECT_EQ(5u, (SimClockNow() - start) / 1000u);
}

TEST_F(FumoMacCtrlTest, EightBitWriteTimeOutMessage)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_8bit_ctrl_reg_generic(&hw(), kCtrlReg, 1, 2));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_write_8bit_ctrl_reg_generic: Reg 00000024 did not indicate ready\n"));
}

TEST_F(FumoMacCtrlTest, ChecksumIsTheTwosComplementOfTheByteSum)
{
    struct Case {
        std::vector<uint8_t> Bytes;
        uint8_t Sum;
    };
    // The sum wraps at 8 bits before it is negated: 0x12 + 0x34 + 0x56 = 0x9C gives 0x64, and
    // three times 0xFF = 0x2FD keeps 0xFD and gives 0x03.
    const Case cases[] = {
        {{0x01}, 0xFF}, {{0x80, 0x80}, 0x00}, {{0x12, 0x34, 0x56}, 0x64}, {{0xFF, 0xFF, 0xFF}, 0x03}, {{0x00}, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Bytes.size());
        std::vector<uint8_t> bytes = c.Bytes;
        const uint8_t sum = fumo_calculate_checksum(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(c.Sum, sum);
        // The property a receiver relies on: the bytes and their checksum add up to zero modulo
        // 256.
        uint8_t total = sum;
        for (uint8_t b : bytes) {
            total = static_cast<uint8_t>(total + b);
        }
        EXPECT_EQ(0, total);
    }
    uint8_t one = 5;
    // A null buffer or a zero length gives 0 instead of reading memory.
    EXPECT_EQ(0, fumo_calculate_checksum(nullptr, 4));
    EXPECT_EQ(0, fumo_calculate_checksum(&one, 0));
}

// At namespace scope because the reset stub is a lambda without captures and cannot reach the
// test's locals.
int g_resets = 0;

TEST_F(FumoMacCtrlTest, StopAdapterMasksInterruptsAndResetsOnce)
{
    g_resets = 0;
    hw().mac.ops.reset_hw = [](fumo_hw *) -> int32_t {
        g_resets++;
        // An error is returned on purpose: it must reach the caller, while the adapter still
        // counts as stopped.
        return FUMO_ERR_RESET;
    };
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    bool stopped = false;
    EXPECT_EQ(FUMO_ERR_RESET, fumo_stop_adapter(&hw(), &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(1, g_resets);
    EXPECT_EQ(std::vector<uint32_t>{0xFFFFFFFF}, WritesTo(model_.Writes(), kImc));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_stop_adapter: Masking off all interrupts\n"));

    model_.ClearLog();
    // The flag is input as well as output. It is true from the first call, so this one succeeds
    // without another reset or register write.
    EXPECT_EQ(FUMO_SUCCESS, fumo_stop_adapter(&hw(), &stopped));
    EXPECT_EQ(1, g_resets);
    EXPECT_TRUE(model_.Writes().empty());
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_stop_adapter: Exiting because the adapter is already stopped!!!\n"));
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_stop_adapter(&hw(), nullptr));
}

TEST_F(FumoMacCtrlTest, AdaptiveIfsOnlyInAdaptiveMode)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // With the mode off, both routines must report it and leave before any register write.
    hw().mac.adaptive_ifs = 0;
    fumo_reset_adaptive_generic(&hw());
    fumo_update_adaptive_generic(&hw());
    EXPECT_TRUE(model_.Writes().empty());
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_reset_adaptive_generic: Not in Adaptive IFS mode!\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_update_adaptive_generic: Not in Adaptive IFS mode!\n"));
}

TEST_F(FumoMacCtrlTest, AdaptiveIfsStepsUpUnderCollisionsAndResetsWhenTrafficDrops)
{
    hw().mac.adaptive_ifs = 1;
    // Stale values, so that the zeros checked below can only come from the reset.
    hw().mac.current_ifs_val = 33;
    hw().mac.in_ifs_mode = 1;
    model_.Register(kAit) = 99;
    fumo_reset_adaptive_generic(&hw());
    EXPECT_EQ(0, hw().mac.in_ifs_mode);
    EXPECT_EQ(0, hw().mac.current_ifs_val);
    EXPECT_EQ(80, hw().mac.ifs_max_val);
    EXPECT_EQ(40, hw().mac.ifs_min_val);
    EXPECT_EQ(4, hw().mac.ifs_ratio);
    EXPECT_EQ(10, hw().mac.ifs_step_size);
    EXPECT_EQ(0u, model_.Register(kAit));

    // Many collisions on busy traffic: 40, 50, ... up to the maximum 80.
    hw().mac.collision_delta = 500;
    hw().mac.tx_packet_delta = 1500;
    // The first step jumps from 0 to the minimum 40, the next ones add 10, and the sixth call
    // finds the maximum and stays there.
    const uint16_t steps[] = {40, 50, 60, 70, 80, 80};
    for (uint16_t expected : steps) {
        SCOPED_TRACE(expected);
        fumo_update_adaptive_generic(&hw());
        EXPECT_EQ(1, hw().mac.in_ifs_mode);
        EXPECT_EQ(expected, hw().mac.current_ifs_val);
        EXPECT_EQ(expected, model_.Register(kAit));
    }
    // The log holds one zero from the reset and five steps, 40 to 80; the subtraction removes the
    // reset's write.
    EXPECT_EQ(5u, WritesTo(model_.Writes(), kAit).size() - 1) << "no write once at the maximum";

    // Few collisions on busy traffic: IFS mode is kept.
    hw().mac.collision_delta = 10;
    fumo_update_adaptive_generic(&hw());
    EXPECT_EQ(1, hw().mac.in_ifs_mode);
    EXPECT_EQ(80, hw().mac.current_ifs_val);

    // Traffic drops: IFS mode ends.
    hw().mac.tx_packet_delta = 1000;
    fumo_update_adaptive_generic(&hw());
    EXPECT_EQ(0, hw().mac.in_ifs_mode);
    EXPECT_EQ(0, hw().mac.current_ifs_val);
    EXPECT_EQ(0u, model_.Register(kAit));
}

} // namespace
