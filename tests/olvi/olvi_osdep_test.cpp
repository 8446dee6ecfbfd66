// The 1-gigabit shared code's OS glue: PCI configuration words and the
// memory-write-invalidate bit on a simulated 1-gigabit adapter (with the own
// kernel access driver, so configuration writes land), port I/O and the
// flash window gated by their bases, and the tolerant LOM software flag on
// the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "debug_capture.h"
#include "esxinosstate_i.h"
#include "fumo_api.h"
#include "fumo_osdep.h"
#include "kepdebugcategories.h"
#include "kepos_system.h"
#include "olvi_os_host_fixture.h"
#include "olvi_register_model.h"
#include "os_state_fixture.h"
#include "pci_i.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {

constexpr uint32_t kAllDebug = 0xFFFFFFFFu;

// One 1-gigabit adapter at 0000:40:00.0 and the own kernel access driver.
class OlviOsGlueTest : public OlviOsHostTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OlviOsHostTest::SetUp());
        hw_.back = adapter_->Record();
    }

    fumo_hw hw_{};
};

TEST_F(OlviOsGlueTest, ReadPciCfgGivesTheHalfOfTheDwordThatHoldsTheOffset)
{
    uint32_t header[KEP_PCI_HEADER_DWORDS] = {};
    ASSERT_EQ(0u, KepReadPciConfigSpace(location_, header, KEP_PCI_HEADER_DWORDS));
    ASSERT_EQ(0x15338086u, header[0]);
    struct Case {
        uint32_t Offset;
        uint16_t Expected;
    };
    const Case cases[] = {
        {0x00, 0x8086},
        {0x02, 0x1533},
        {0x0E, static_cast<uint16_t>(header[0x0E / 4] >> 16)},
        {0x44, static_cast<uint16_t>(header[0x44 / 4])},
        {0x46, static_cast<uint16_t>(header[0x44 / 4] >> 16)},
        {0xFC, static_cast<uint16_t>(header[0xFC / 4])},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("offset " + OlviHex(c.Offset));
        uint16_t value = static_cast<uint16_t>(~c.Expected);
        fumo_read_pci_cfg(&hw_, c.Offset, &value);
        EXPECT_EQ(c.Expected, value);
    }
    // Beyond the header the word keeps its value.
    const uint32_t outside[] = {0x100, 0x102, 0x1000};
    for (uint32_t offset : outside) {
        SCOPED_TRACE("offset " + OlviHex(offset));
        uint16_t value = 0xA5A5;
        fumo_read_pci_cfg(&hw_, offset, &value);
        EXPECT_EQ(0xA5A5, value);
    }
    fumo_read_pci_cfg(&hw_, 0, nullptr);
    fumo_read_pci_cfg(nullptr, 0, nullptr);
}

TEST_F(OlviOsGlueTest, WritePciCfgWritesTheWordAtTheAdaptersLocation)
{
    uint16_t value = 0x0146;
    fumo_write_pci_cfg(&hw_, FUMO_PCI_COMMAND_REGISTER, &value);
    EXPECT_EQ(0x0146, CommandWord());
    value = 0x0007;
    fumo_write_pci_cfg(&hw_, FUMO_PCI_COMMAND_REGISTER, &value);
    EXPECT_EQ(0x0007, CommandWord());
    fumo_write_pci_cfg(&hw_, FUMO_PCI_COMMAND_REGISTER, nullptr);
    fumo_write_pci_cfg(nullptr, FUMO_PCI_COMMAND_REGISTER, &value);
    EXPECT_EQ(0x0007, CommandWord());
}

TEST_F(OlviOsGlueTest, MemoryWriteInvalidateIsWrittenOnlyWhenConfigurationWritesAreWanted)
{
    struct Case {
        const char *Name;
        uint32_t InitFlags;
        bool Set;
        uint16_t Saved;
        uint16_t Expected;
    };
    constexpr uint16_t kBefore = 0x0002;
    const Case cases[] = {
        {"set, wanted", FUMO_INIT_FLAG_PCI_CONFIG_WRITES, true, 0x0146, 0x0156},
        {"clear, wanted", FUMO_INIT_FLAG_PCI_CONFIG_WRITES, false, 0x0156, 0x0146},
        {"set over a set bit", FUMO_INIT_FLAG_PCI_CONFIG_WRITES | 0x80000000u, true, 0x0156, 0x0156},
        {"set, not wanted", 0x80000000u, true, 0x0146, kBefore},
        {"clear, not wanted", 0, false, 0x0156, kBefore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint16_t before = kBefore;
        fumo_write_pci_cfg(&hw_, FUMO_PCI_COMMAND_REGISTER, &before);
        ASSERT_EQ(kBefore, CommandWord());
        adapter_->Record()->InitFlags = c.InitFlags;
        hw_.bus.pci_cmd_word = c.Saved;
        if (c.Set) {
            fumo_pci_set_mwi(&hw_);
        } else {
            fumo_pci_clear_mwi(&hw_);
        }
        EXPECT_EQ(c.Expected, CommandWord());
        EXPECT_EQ(c.Saved, hw_.bus.pci_cmd_word) << "the saved word is not changed";
    }
}

TEST(OlviOsGlue, PortAccessNeedsAnIoBase)
{
    struct Case {
        const char *Name;
        uint32_t IoBase;
        bool Reached;
    };
    const Case cases[] = {{"no I/O base", 0, false}, {"an I/O base", 0xE000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(kAllDebug);
        EXPECT_EQ(0u, fumo_io_read_port32(c.IoBase, 0xE004));
        fumo_io_write_port32(c.IoBase, 0xE004, 0x12345678);
        const std::string text = debug.Text();
        EXPECT_EQ(c.Reached, text.find("KepReadPort32: Function is not supported in the OS\n") != std::string::npos);
        EXPECT_EQ(c.Reached, text.find("KepWritePort32: Function is not supported in the OS\n") != std::string::npos);
    }
}

TEST(OlviOsGlue, TheFlashWindowNeedsAValidHandleAndABase)
{
    TestAdapter adapter;
    uint8_t window[16] = {};
    struct Case {
        const char *Name;
        KEP_ADAPTER_HANDLE Handle;
        uint8_t *Base;
        bool Reached;
    };
    const Case cases[] = {
        {"null base", adapter.Handle(), nullptr, false},
        {"invalid handle", UnregisteredHandle(), window, false},
        {"valid handle and base", adapter.Handle(), window, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(kAllDebug);
        EXPECT_EQ(0u, fumo_read_flash_reg32(c.Handle, c.Base, 4));
        EXPECT_EQ(0u, fumo_read_flash_reg16(c.Handle, c.Base, 4));
        EXPECT_EQ(0u, fumo_read_flash_reg8(c.Handle, c.Base, 4));
        fumo_write_flash_reg32(c.Handle, c.Base, 4, 1);
        fumo_write_flash_reg16(c.Handle, c.Base, 4, 1);
        fumo_write_flash_reg8(c.Handle, c.Base, 4, 1);
        const std::string text = debug.Text();
        // The record has no register route here: each access the layer
        // receives logs that it cannot be made.
        const char *names[] = {"KepReadRegister32Ex", "KepReadRegister16Ex", "KepReadRegister8Ex",
                               "KepWriteRegister32Ex", "KepWriteRegister16Ex", "KepWriteRegister8Ex"};
        for (const char *name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(c.Reached, text.find(std::string(name) + ":") != std::string::npos);
        }
    }
}

TEST(OlviOsGlue, TheIoWindowGlueReachesTheModulesRouteOnlyForAValidHandle)
{
    TestAdapter adapter;
    struct Case {
        const char *Name;
        KEP_ADAPTER_HANDLE Handle;
        uint64_t IoBase;
        KEP_STATUS WriteStatus;
        bool PortsUsed;
    };
    const Case cases[] = {
        {"invalid handle", UnregisteredHandle(), 0xE000, KEP_SUCCESS, false},
        {"no I/O base", adapter.Handle(), 0, KEP_STATUS_IO_FAILURE, false},
        // Port I/O is not offered on this OS: the route writes nothing and reads 0.
        {"an I/O base", adapter.Handle(), 0xE000, KEP_SUCCESS, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        adapter.Record()->IoBase = c.IoBase;
        DebugCapture debug(kAllDebug);
        EXPECT_EQ(0u, fumo_read_reg_io(c.Handle, 0x0008));
        EXPECT_EQ(c.WriteStatus, fumo_write_reg_io(c.Handle, 0x0000, 0x04000000));
        EXPECT_EQ(c.PortsUsed, debug.Text().find("KepWritePort32: Function is not supported in the OS\n") !=
                                   std::string::npos);
    }
}

// ---- Tolerant LOM software flag -------------------------------------------------------

class OlviSwFlagTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
    static uint64_t Milliseconds(uint64_t Nanoseconds) { return Nanoseconds / 1000000u; }
};

TEST_F(OlviSwFlagTest, AcquireAlwaysSucceedsAndSaysWhatItIgnored)
{
    struct Case {
        const char *Name;
        uint32_t Before;         // EXTCNF_CTRL on entry
        bool FlagDoesNotStick;   // the write of the flag does not read back
        uint32_t After;
        uint32_t Writes;
        uint64_t WaitedMs;
        const char *Message;     // null: none
    };
    const Case cases[] = {
        {"free flag", 0x00000100, false, 0x00000120, 1, 0, nullptr},
        {"held by firmware", 0x00000120, false, 0x00000120, 0, 100,
         "fumo_acquire_swflag_rux8lan_mox: SW/FW/HW has locked the resource for too long, ignoring. Flag is set, "
         "leaving it set.\n"},
        {"does not read back", 0x00000100, true, 0x00000100, 1, 200,
         "fumo_acquire_swflag_rux8lan_mox: Failed to acquire the semaphore. Ignoring anyway\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE | KEP_DEBUG_ENTRY);
        OlviRegisterModel model;
        model.Hw().mac.type = fumo_rux8lan;
        model.Register(FUMO_EXTCNF_CTRL) = c.Before;
        if (c.FlagDoesNotStick) {
            model.DropWrittenBits(FUMO_EXTCNF_CTRL, FUMO_EXTCNF_CTRL_SWFLAG);
        }
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_SUCCESS, fumo_acquire_swflag_rux8lan_mox(&model.Hw()));
        const uint64_t waited = Milliseconds(SimClockNow() - start);
        EXPECT_GE(waited, c.WaitedMs);
        EXPECT_LE(waited, c.WaitedMs + 2);
        EXPECT_EQ(c.After, model.Register(FUMO_EXTCNF_CTRL));
        EXPECT_EQ(c.Writes, model.Writes().size());
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find("Entering fumo_acquire_swflag_rux8lan_mox\n"));
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, text.find(c.Message)) << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("fumo_acquire_swflag_rux8lan_mox: "));
        }
    }
}

TEST_F(OlviSwFlagTest, ReleaseClearsOnlyTheFlag)
{
    const uint32_t before[] = {0x00000120, 0xFFFFFFFF, 0x00000000};
    for (uint32_t value : before) {
        SCOPED_TRACE("EXTCNF_CTRL " + OlviHex(value));
        OlviRegisterModel model;
        model.Hw().mac.type = fumo_vog_kaw;
        model.Register(FUMO_EXTCNF_CTRL) = value;
        fumo_release_swflag_rux8lan_mox(&model.Hw());
        EXPECT_EQ(value & ~FUMO_EXTCNF_CTRL_SWFLAG, model.Register(FUMO_EXTCNF_CTRL));
    }
}

} // namespace
