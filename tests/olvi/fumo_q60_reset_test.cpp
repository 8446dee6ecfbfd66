// Reset of the server family against the register model: the global reset
// of Q60 and Q61 with the PCIe completion timeout and the Q60 init script,
// the device reset of Q73 and later MACs (which Q64 ignores) under the
// MAC-register semaphore, the post-reset flush, and MDICNFG from the NVM.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "fumo_q60_test_support.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

using namespace fumo_q60_test;

namespace {

// The two reset bits belong to CTRL, while kDeviceResetDone is a bit of the status register.
constexpr uint32_t kGlobalReset = 0x04000000;
constexpr uint32_t kDeviceReset = 0x20000000;
constexpr uint32_t kDeviceResetDone = 0x00100000;

// Every test here needs virtual time, because the reset waits, and a fake NVM, because the reset
// reads words from it. What the tree's hardware semaphore and 8-bit control write can do is probed
// at the start, and the tests adjust their expectations to it instead of failing.
class FumoQ60Reset : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_semaphore = HardwareSemaphoreWorks();
        m_eightBit = EightBitControlWriteWorks();
        SimClockUseVirtual(true);
    }
    void TearDown() override
    {
        // CurrentNvm points at m_nvm, a member of this fixture. It is reset here because the
        // pointer outlives the fixture object and would otherwise dangle into the next test.
        CurrentNvm() = nullptr;
        SimClockUseVirtual(false);
    }
    // A MAC of the type whose NVM is present and loaded, with NVM words.
    void Prepare(OlviRegisterModel &model, uint32_t MacType)
    {
        // The order matters: this call sets up the MAC first, then the NVM reader and EECD are put
        // in place over it, and the log is cleared last, so that the write and read counts cover
        // the code under test and not the preparation.
        SetUpServerMac(model, MacType);
        // Both bits are needed for a quiet reset. Without the first, Q60 runs its init script;
        // without the second, the reset logs that the automatic read did not complete.
        model.Register(kEecd) = kEecdPresent | kEecdAutoReadDone;
        model.Hw().nvm.ops.read = ReadNvmWords;
        CurrentNvm() = &m_nvm;
        model.ClearLog();
    }
    bool m_semaphore = false;
    bool m_eightBit = false;
    NvmWords m_nvm;
};

// The index of each write in the model's log stands for its time. The expected order is: mask
// interrupts, stop receive, set the transmit control to 8, reset, mask again. The second mask is
// needed as the reset puts the registers back to their defaults.
TEST_F(FumoQ60Reset, Q60AndQ61QuiesceThenIssueTheGlobalResetAndMaskInterruptsAgain)
{
    for (uint32_t type : {fumo_Q60, fumo_Q61}) {
        SCOPED_TRACE(type);
        OlviRegisterModel model;
        Prepare(model, type);
        model.Register(kCtrl) = 0x00000040;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        const int32_t status = fumo_reset_hw(&model.Hw());
        const long mask = FindWrite(model, kImc, 0xFFFFFFFF);
        const long rctl = FindWrite(model, kRctl, 0);
        const long tctl = FindWrite(model, kTctl, 8);
        // CTRL held 0x40, so 0x04000040 shows that the reset bit is added to the current value and
        // not written alone.
        const long reset = FindWrite(model, kCtrl, 0x04000040, 0x04000040);
        // The search starts at the reset write; from the beginning it would find the first mask
        // again. The conditional keeps the start index from being negative when no reset was
        // found.
        const long maskAgain = FindWrite(model, kImc, 0xFFFFFFFF, 0xFFFFFFFF, reset < 0 ? 0 : reset);
        // FindWrite gives -1 for a write that is not there. With the first index known to be at
        // least 0, the chain of comparisons below also proves that the later writes exist.
        ASSERT_GE(mask, 0);
        EXPECT_LT(mask, rctl);
        EXPECT_LT(rctl, tctl);
        EXPECT_LT(tctl, reset);
        EXPECT_LT(reset, maskAgain);
        EXPECT_EQ(0u, model.Writes()[reset].second & kDeviceReset);
        EXPECT_EQ(1u, CountReads(model, kIcr)) << "the interrupt cause is cleared";
        EXPECT_GE((SimClockNow() - start) / 1000000u, 10u) << "10 ms before the reset";
        // The reset returns the status of this check, so the check is simply run again on the same
        // hardware state and compared, with no fixed number written into the test.
        EXPECT_EQ(fumo_check_alt_mac_addr_generic(&model.Hw()), status) << "the alternate-address check decides";
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q60: Masking off all interrupts\n"));
        EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q60: Issuing a global reset to MAC\n"));
        EXPECT_EQ(std::string::npos, text.find("Running reset init script")) << "the NVM is present";
        // The global reset on these two types takes no software/firmware semaphore, unlike the
        // device reset of Q73 and Q74.
        EXPECT_EQ(0u, CountWrites(model, kSwFwSync));
    }
}

// The function is tried on its own and then as part of a full reset, with the same table for both.
TEST_F(FumoQ60Reset, TheCompletionTimeoutIsSetOnlyWhenNoneIsChosenAndResendIsAlwaysOff)
{
    struct Case {
        uint32_t Before;
        uint32_t After;
    };
    // Two rules are combined. Bit 16, the resend, goes off in every row. Bits 12 to 15 get 0x1000
    // only if they are zero and bit 18 is clear: 0x00012000 keeps its 0x2000, and 0x00050000 ends
    // as 0x00040000 because a version 2 device is not given its timeout here.
    const Case cases[] = {
        {0x00010000, 0x00001000},  // nothing chosen: 10 ms
        {0x00000000, 0x00001000},
        {0x00012000, 0x00002000},  // a timeout already chosen
        {0x00050000, 0x00040000},  // capability version 2
        {0x0000003F, 0x0000103F},  // the no-snoop bits stay
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Before));
        OlviRegisterModel model;
        Prepare(model, fumo_Q61);
        model.Register(kGcr) = c.Before;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_pcie_completion_timeout_q60(&model.Hw()));
        EXPECT_EQ(c.After, model.Register(kGcr));
        // Put back before the reset, since the direct call has just changed the register and a
        // reset that did nothing would otherwise pass.
        model.Register(kGcr) = c.Before;
        static_cast<void>(fumo_reset_hw(&model.Hw()));
        EXPECT_EQ(c.After, model.Register(kGcr)) << "the reset sets it too";
    }
}

TEST_F(FumoQ60Reset, WithoutAnNvmQ60RunsItsInitScriptAndQ61DoesNot)
{
    // A row is register, offset, data. The order is part of the expectation, as the writes are
    // compared one after another.
    const uint32_t script[][3] = {
        {0x0024, 0x00, 0x0C}, {0x0024, 0x01, 0x78}, {0x0024, 0x1B, 0x23}, {0x0024, 0x23, 0x15},
        {0x5B48, 0x14, 0x00}, {0x5B48, 0x10, 0x00}, {0x5B44, 0x00, 0xEC}, {0x5B44, 0x61, 0xDF},
        {0x5B44, 0x34, 0x05}, {0x5B44, 0x2F, 0x81}, {0x5B4C, 0x02, 0x47}, {0x5B4C, 0x14, 0x00},
        {0x5B4C, 0x10, 0x00},
    };
    for (uint32_t type : {fumo_Q60, fumo_Q61}) {
        SCOPED_TRACE(type);
        OlviRegisterModel model;
        Prepare(model, type);
        model.Register(kEecd) = kEecdAutoReadDone;  // no NVM
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        static_cast<void>(fumo_reset_hw(&model.Hw()));
        const bool runs = type == fumo_Q60;
        // The message is expected from Q60 even when the 8-bit control write does not work in this
        // tree; only the register writes below depend on that.
        EXPECT_EQ(runs, debug.Text().find("fumo_reset_init_script_Q60: Running reset init script for Q60\n") !=
                            std::string::npos);
        std::vector<std::pair<uint32_t, uint32_t>> written;
        for (const auto &write : model.Writes()) {
            // The reset writes many other registers, so the log is reduced to the four that the
            // script uses.
            if (write.first == 0x0024 || write.first == 0x5B44 || write.first == 0x5B48 || write.first == 0x5B4C) {
                written.push_back(write);
            }
        }
        if (!runs || !m_eightBit) {
            EXPECT_TRUE(written.empty());
            continue;
        }
        ASSERT_EQ(13u, written.size());
        for (size_t i = 0; i < 13; i++) {
            EXPECT_EQ(script[i][0], written[i].first) << i;
            // Offset and data share the low 16 bits: offset 0x01 with data 0x78 is written as
            // 0x0178. The upper half is masked off because this test makes no claim about it.
            EXPECT_EQ(script[i][2] | (script[i][1] << 8), written[i].second & 0xFFFF) << i;
        }
    }
    // Other MAC types: nothing, 0.
    OlviRegisterModel model;
    // Called directly, since the reset of Q73 is another routine and would not show what the
    // script function does for a foreign type.
    Prepare(model, fumo_Q73);
    EXPECT_EQ(FUMO_SUCCESS, fumo_reset_init_script_Q60(&model.Hw()));
    EXPECT_TRUE(model.Writes().empty());
}

// A request survives no reset: it is cleared whether it was honoured or not. To be honoured it
// needs a MAC that can do it, a clear device-reset-done bit and the MAC-register semaphore; if one
// is lacking, the global reset is issued instead and the caller sees no error.
TEST_F(FumoQ60Reset, ADeviceResetRequestIsTakenOnceAndHonouredOnlyWhereItCan)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        bool Requested;
        uint32_t Status;      // device status before
        uint32_t SwFwSync;    // before
        bool UsesSemaphore;   // when the hardware semaphore works
        uint32_t ResetBit;    // when the hardware semaphore works
    };
    const Case cases[] = {
        {"Q64 ignores the request", fumo_Q64, true, 0, 0, false, kGlobalReset},
        {"Q73 device reset", fumo_Q73, true, 0, 0, true, kDeviceReset},
        {"Q74 device reset", fumo_Q74, true, 0, 0, true, kDeviceReset},
        {"Q73 whose last device reset is not acknowledged", fumo_Q73, true, kDeviceResetDone, 0, true,
         kGlobalReset},
        {"Q73 without a request", fumo_Q73, false, 0, 0, false, kGlobalReset},
        {"Q73 whose firmware holds the MAC registers", fumo_Q73, true, 0, 0x01000000, true, kGlobalReset},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Prepare(model, c.MacType);
        model.Hw().dev_spec._Q60.global_device_reset = c.Requested ? 1 : 0;
        model.Register(kStatus) = c.Status;
        // The firmware's copy of a semaphore bit lies 16 places above the software bit, so
        // 0x01000000 blocks the software bit 0x0100.
        model.Register(kSwFwSync) = c.SwFwSync;
        model.Register(kCtrl) = 0x00000041;
        const int32_t status = fumo_reset_hw(&model.Hw());
        EXPECT_EQ(0u, model.Hw().dev_spec._Q60.global_device_reset) << "the request is used up";
        // Without a working hardware semaphore every request falls back to
        // the global reset.
        const uint32_t bit = m_semaphore ? c.ResetBit : kGlobalReset;
        const long reset = FindWrite(model, kCtrl, 0x00000041 | bit);
        EXPECT_GE(reset, 0);
        // The exclusive-or leaves the other reset bit. For a device reset it is 0x24000000 ^
        // 0x20000000 = 0x04000000, and no CTRL write may contain it, so the two resets are never
        // combined.
        EXPECT_EQ(-1, FindWrite(model, kCtrl, (kGlobalReset | kDeviceReset) ^ bit, (kGlobalReset | kDeviceReset) ^ bit));
        EXPECT_EQ(c.SwFwSync, model.Register(kSwFwSync)) << "nothing is left taken";
        // The row with the firmware holding the bit does try the semaphore, but a failed attempt
        // writes nothing to SW_FW_SYNC. That is why the start value is part of this condition.
        if (m_semaphore && c.UsesSemaphore && c.SwFwSync == 0) {
            EXPECT_GE(FindWrite(model, kSwFwSync, FUMO_SWFW_CSR_SM), 0) << "taken for the reset";
        } else {
            EXPECT_EQ(0u, CountWrites(model, kSwFwSync));
        }
        EXPECT_GE(FindWrite(model, kStatus, kDeviceResetDone, 0xFFFFFFFF, reset < 0 ? 0 : reset), 0)
            << "the device-reset-done bit is cleared after the reset";
        EXPECT_GE(FindWrite(model, kImc, 0xFFFFFFFF, 0xFFFFFFFF, reset < 0 ? 0 : reset), 0);
        EXPECT_EQ(fumo_check_alt_mac_addr_generic(&model.Hw()), status);
    }
}

// The flush is a read of the status register that pushes the reset write out to the device. The
// same reset runs twice, with only the device id changed, and the reads are counted.
TEST_F(FumoQ60Reset, OneQ64DeviceSkipsTheFlushAfterTheResetWrite)
{
    size_t statusReads[2] = {};
    for (int skip = 0; skip < 2; skip++) {
        OlviRegisterModel model;
        Prepare(model, fumo_Q64);
        if (skip != 0) {
            model.Hw().device_id = FUMO_DEV_ID_Q64_NO_RESET_FLUSH;
        }
        const uint64_t start = SimClockNow();
        static_cast<void>(fumo_reset_hw(&model.Hw()));
        EXPECT_GE((SimClockNow() - start) / 1000000u, 15u) << "10 ms before, 5 ms after the reset";
        statusReads[skip] = CountReads(model, kStatus);
    }
    // Comparing the two counts, and not a fixed number, keeps the test independent of how many
    // other status reads the reset makes. The difference has to be exactly the one flush.
    EXPECT_EQ(statusReads[0], statusReads[1] + 1);
}

// An incomplete automatic read is not fatal, for example on a board with a blank NVM. The later
// steps, such as clearing the device-reset-done bit, still have to happen, and the status is again
// that of the alternate-address check.
TEST_F(FumoQ60Reset, AFailedAutomaticReadIsLoggedAndTheResetGoesOn)
{
    OlviRegisterModel model;
    Prepare(model, fumo_Q73);
    model.Register(kEecd) = kEecdPresent;  // the automatic read never completes
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const int32_t status = fumo_reset_hw(&model.Hw());
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_reset_hw_Q64: Auto Read Done did not complete\n"));
    EXPECT_GE(FindWrite(model, kStatus, kDeviceResetDone), 0);
    EXPECT_EQ(fumo_check_alt_mac_addr_generic(&model.Hw()), status);
}

// Bit 2 of the port's NVM word becomes bit 31 of MDICNFG (external MDIO) and bit 3 becomes bit 30
// (shared MDIO). Bits are added and not removed: port 3 has neither in its word, yet keeps the
// 0xC0000000 it started with.
TEST_F(FumoQ60Reset, MdicnfgTakesItsMdioBitsFromThePortsNvmWordOnSgmiiQ64)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        bool Sgmii;
        uint16_t Port;
        // The word lies 0x24 into the port's section. The sections start at 0, 0x80, 0xC0 and
        // 0x100, so the step from port 0 to port 1 is larger than the later ones and a plain
        // multiplication does not give the right offset.
        uint16_t Word;       // the NVM word read; 0xFFFF: none
        uint16_t Value;
        uint32_t Before;
        uint32_t After;
    };
    const Case cases[] = {
        {"port 0, external", fumo_Q64, true, 0, 0x24, 0x0004, 0, 0x80000000},
        {"port 1, shared", fumo_Q64, true, 1, 0xA4, 0x0008, 0, 0x40000000},
        {"port 2, both", fumo_Q64, true, 2, 0xE4, 0x000C, 0x1, 0xC0000001},
        {"port 3, none: nothing cleared", fumo_Q64, true, 3, 0x124, 0x0000, 0xC0000000, 0xC0000000},
        {"Q64 without SGMII", fumo_Q64, false, 0, 0xFFFF, 0, 0, 0},
        {"Q73 with SGMII", fumo_Q73, true, 0, 0xFFFF, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Prepare(model, c.MacType);
        model.Hw().dev_spec._Q60.sgmii_active = c.Sgmii ? 1 : 0;
        model.Hw().bus.func = c.Port;
        m_nvm.ReadOffsets.clear();
        // The filler has bits 2 and 3 clear, so a read of the wrong word sets nothing and the rows
        // that expect a bit fail. For port 3, which expects none, the recorded offset catches the
        // error.
        m_nvm.Words.assign(0x200, 0xFFF0);
        if (c.Word != 0xFFFF) {
            m_nvm.Words[c.Word] = c.Value;
        }
        model.Register(kMdicnfg) = c.Before;
        EXPECT_EQ(FUMO_SUCCESS, fumo_reset_mdicnfg_Q64(&model.Hw()));
        EXPECT_EQ(c.After, model.Register(kMdicnfg));
        // Where the function does not apply it must return before the NVM is touched, not just
        // skip the write.
        if (c.Word == 0xFFFF) {
            EXPECT_TRUE(m_nvm.ReadOffsets.empty());
            EXPECT_EQ(0u, CountWrites(model, kMdicnfg));
        } else {
            ASSERT_EQ(1u, m_nvm.ReadOffsets.size());
            EXPECT_EQ(c.Word, m_nvm.ReadOffsets[0]);
        }
    }
}

// The same failure is seen from two sides. The function itself returns FUMO_ERR_NVM and leaves
// MDICNFG alone, while the reset that calls it logs the failure and carries on, since the port can
// be reset without these bits.
TEST_F(FumoQ60Reset, AnUnreadableMdicnfgWordIsReturnedAndLoggedByTheReset)
{
    OlviRegisterModel model;
    Prepare(model, fumo_Q64);
    model.Hw().dev_spec._Q60.sgmii_active = 1;
    m_nvm.FailingWord = 0x24;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_reset_mdicnfg_Q64(&model.Hw()));
    EXPECT_EQ(0u, CountWrites(model, kMdicnfg));
    static_cast<void>(fumo_reset_hw(&model.Hw()));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_reset_mdicnfg_Q64: NVM Read Error\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q64: Could not reset MDICNFG based on EEPROM\n"));
    EXPECT_GE(FindWrite(model, kStatus, kDeviceResetDone), 0) << "the reset went on";
}

} // namespace
