// The simulated LOM chipsets' flash: a new adapter's two NVM banks, the
// controller window where each MAC type has it, hardware-sequenced read,
// write and erase cycles with the status bits that clear on a written one,
// software-sequenced cycles through the opcode menu (ID, status, program
// with its write-enable prefix, erases), and the fault switches.
#include "sim_fw1_nvm_host.h"

#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_lom_flash.h"

namespace {
using namespace fw1nvm;

constexpr uint32_t kBank = SIM_FW1_LOM_BANK_BYTES;

class SimFw1LomFlashTest : public NvmHostTest {
protected:
    // A window access of 1, 2 or 4 bytes as the kernel access driver makes it.
    uint32_t WindowRead(uint32_t offset, uint32_t width)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimFw1LomFlashMemoryAccess(Device(), base_ + offset, width, false, &value));
        return value;
    }
    void WindowWrite(uint32_t offset, uint32_t width, uint32_t value)
    {
        EXPECT_TRUE(SimFw1LomFlashMemoryAccess(Device(), base_ + offset, width, true, &value));
    }
    void StartLom(uint32_t macType, const std::string &extra = std::string())
    {
        Start(Adapter(macType, extra));
        base_ = macType >= fumo_vog_kaw ? SIM_FW1_LOM_WINDOW_CSR : SIM_FW1_LOM_WINDOW_BAR;
    }
    std::vector<uint8_t> Flash(uint32_t offset, uint32_t length)
    {
        std::vector<uint8_t> bytes(length);
        EXPECT_TRUE(SimDeviceReadNvm(Device(), offset, bytes.data(), length));
        return bytes;
    }
    uint16_t FlashWord(uint32_t offset)
    {
        const std::vector<uint8_t> bytes = Flash(offset, 2);
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    // A hardware-sequenced cycle: cycle 0 read, 2 write, 3 erase; count bytes.
    uint16_t HardwareCycle(uint32_t cycle, uint32_t address, uint32_t count, uint32_t data = 0)
    {
        WindowWrite(SIM_FW1_LOM_STATUS, 2, 0x7);
        WindowWrite(SIM_FW1_LOM_ADDRESS, 4, address);
        WindowWrite(SIM_FW1_LOM_DATA, 4, data);
        WindowWrite(SIM_FW1_LOM_CONTROL, 2, (count - 1) << 8 | cycle << 1 | SIM_FW1_LOM_CONTROL_GO);
        return static_cast<uint16_t>(WindowRead(SIM_FW1_LOM_STATUS, 2));
    }
    // A software-sequenced cycle of menu entry index (with the prefix when atomic).
    uint8_t SoftwareCycle(uint32_t index, uint32_t address, bool atomic, bool data, uint32_t count = 1)
    {
        WindowWrite(SIM_FW1_LOM_SW_STATUS, 1, SIM_FW1_LOM_SW_DONE | SIM_FW1_LOM_SW_ERROR);
        WindowWrite(SIM_FW1_LOM_ADDRESS, 4, address);
        const uint32_t control = (data ? 0x4000u : 0u) | (count - 1) << 8 | index << 4 | (atomic ? 0x4u : 0u) | 0x2u;
        WindowWrite(SIM_FW1_LOM_SW_STATUS, 4, control << 8);
        return static_cast<uint8_t>(WindowRead(SIM_FW1_LOM_SW_STATUS, 1));
    }
    void SetUpMenu()
    {
        // read status, byte program, read, write disable, write status, JEDEC ID, 4 KiB erase, chip erase
        WindowWrite(SIM_FW1_LOM_SW_MENU, 4, 0x04030205);
        WindowWrite(SIM_FW1_LOM_SW_MENU + 4, 4, 0xC7209F01);
        WindowWrite(SIM_FW1_LOM_SW_PREFIX, 2, 0x5006);
        WindowWrite(SIM_FW1_LOM_SW_TYPES, 2, 0xFA6F);
    }
    uint64_t base_ = 0;
};

TEST_F(SimFw1LomFlashTest, ANewAdapterHasAValidBankZeroAndAnErasedBankOne)
{
    struct Case {
        uint32_t MacType;
        uint32_t ValidWord;
        uint16_t ValidBit;
    };
    for (const Case &c : {Case{fumo_rux8lan, 0x19, 0x40}, Case{fumo_voglan, 0x19, 0x40}, Case{fumo_vog_dro, 0x03, 0x01},
                          Case{fumo_vog_kaw, 0x03, 0x01}, Case{fumo_vog_30, 0x03, 0x01}}) {
        SCOPED_TRACE(c.MacType);
        Start(Adapter(c.MacType, "mac_address = 00:aa:bb:cc:dd:ee\n"));
        EXPECT_EQ(0xAA00, FlashWord(0));
        EXPECT_EQ(0xCCBB, FlashWord(2));
        EXPECT_EQ(0x8000u, FlashWord(2 * SIM_FW1_LOM_SIGNATURE_WORD) & 0xC000u);
        EXPECT_EQ(c.ValidBit, FlashWord(2 * c.ValidWord) & c.ValidBit);
        uint16_t sum = 0;
        for (uint32_t i = 0; i < 0x40; i++) {
            sum = static_cast<uint16_t>(sum + FlashWord(2 * i));
        }
        EXPECT_EQ(0xBABA, sum);
        EXPECT_EQ(std::vector<uint8_t>(kBank, 0xFF), Flash(kBank, kBank));
    }
}

TEST_F(SimFw1LomFlashTest, TheWindowIsWhereTheMacTypeHasIt)
{
    StartLom(fumo_voglan);
    EXPECT_EQ(0x00010000u, WindowRead(SIM_FW1_LOM_REGION, 4)) << "sectors 0 and 1";
    const uint16_t status = static_cast<uint16_t>(WindowRead(SIM_FW1_LOM_STATUS, 2));
    EXPECT_EQ(SIM_FW1_LOM_STATUS_DESCRIPTOR_VALID, status & SIM_FW1_LOM_STATUS_DESCRIPTOR_VALID);
    EXPECT_EQ(1u, (status >> SIM_FW1_LOM_STATUS_ERASE_SHIFT) & 3u) << "4 KiB erase blocks";
    uint32_t value = 0;
    EXPECT_FALSE(SimFw1LomFlashMemoryAccess(Device(), SIM_FW1_LOM_WINDOW_CSR, 4, false, &value));
    Write(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_ADDRESS, 0x1234);
    EXPECT_EQ(0x1234u, Read(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_ADDRESS)) << "a plain register below type 25";

    StartLom(fumo_vog_kaw);
    EXPECT_FALSE(SimFw1LomFlashMemoryAccess(Device(), SIM_FW1_LOM_WINDOW_BAR, 4, false, &value));
    EXPECT_EQ(0x2u, Read(SIM_FW1_LOM_STRAP) & 0x3Eu) << "banks of (1 + 1) x 1024 words";
    EXPECT_NE(0u, Read(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_STATUS) & SIM_FW1_LOM_STATUS_DESCRIPTOR_VALID);
    // The 32-bit register road reaches the same controller: a read cycle.
    Write(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_ADDRESS, 0);
    Write(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_STATUS, 0x03000000u | SIM_FW1_LOM_CONTROL_GO << 16);
    EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE, Read(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_STATUS) & 0x3u);
    EXPECT_EQ(static_cast<uint32_t>(FlashWord(0) | FlashWord(2) << 16),
              Read(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_DATA));
}

TEST_F(SimFw1LomFlashTest, HardwareCyclesReadProgramAndErase)
{
    for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
        SCOPED_TRACE(type);
        StartLom(type);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0x3000, std::vector<uint8_t>{0x0F, 0xF0, 0x55, 0xAA}.data(), 4));
        EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE, HardwareCycle(0, 0x3001, 2) & 0x7u);
        EXPECT_EQ(0x55F0u, WindowRead(SIM_FW1_LOM_DATA, 2));
        EXPECT_EQ(0u, WindowRead(SIM_FW1_LOM_CONTROL, 2) & SIM_FW1_LOM_CONTROL_GO) << "go clears itself";
        // The done bit clears on a written one only.
        WindowWrite(SIM_FW1_LOM_STATUS, 2, 0x0);
        EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE, WindowRead(SIM_FW1_LOM_STATUS, 2) & 0x1u);
        WindowWrite(SIM_FW1_LOM_STATUS, 2, SIM_FW1_LOM_STATUS_DONE);
        EXPECT_EQ(0u, WindowRead(SIM_FW1_LOM_STATUS, 2) & 0x1u);
        // Programming clears bits only.
        EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE, HardwareCycle(2, 0x3000, 4, 0x0F0FFFF0) & 0x7u);
        EXPECT_EQ((std::vector<uint8_t>{0x00, 0xF0, 0x05, 0x0A}), Flash(0x3000, 4));
        // An erase sets the 4 KiB block around the address back to 0xFF.
        EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE, HardwareCycle(3, 0x3800, 1) & 0x7u);
        EXPECT_EQ(std::vector<uint8_t>(0x1000, 0xFF), Flash(0x3000, 0x1000));
        EXPECT_EQ(0x8000u, FlashWord(0x26) & 0xC000u) << "the bank in front stays";
        // Beyond the flash: an error.
        EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE | SIM_FW1_LOM_STATUS_ERROR, HardwareCycle(0, 0x10000, 1) & 0x7u);
        EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE | SIM_FW1_LOM_STATUS_ERROR, HardwareCycle(1, 0, 1) & 0x7u);
    }
}

TEST_F(SimFw1LomFlashTest, SoftwareCyclesRunTheOpcodeMenu)
{
    StartLom(fumo_voglan);
    SetUpMenu();
    // The JEDEC ID of a 64 KiB part of the default maker.
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(5, 0, false, true, 3));
    EXPECT_EQ(0x1030EFu, WindowRead(SIM_FW1_LOM_DATA, 4) & 0xFFFFFFu);
    // A program without the write-enable prefix is refused and changes nothing.
    WindowWrite(SIM_FW1_LOM_DATA, 1, 0x12);
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE | SIM_FW1_LOM_SW_ERROR, SoftwareCycle(1, 0x5000, false, true));
    EXPECT_EQ(0xFF, Flash(0x5000, 1)[0]);
    // With it, the byte lands and the latch drops again.
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(1, 0x5000, true, true));
    EXPECT_EQ(0x12, Flash(0x5000, 1)[0]);
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(0, 0, false, true));
    EXPECT_EQ(0u, WindowRead(SIM_FW1_LOM_DATA, 1) & 0x02u);
    // Read back through the read opcode.
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(2, 0x5000, false, true));
    EXPECT_EQ(0x12u, WindowRead(SIM_FW1_LOM_DATA, 1));
    // Block protection set through the status write refuses programs and erases.
    WindowWrite(SIM_FW1_LOM_DATA, 1, 0x0C);
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(4, 0, true, true));
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE | SIM_FW1_LOM_SW_ERROR, SoftwareCycle(6, 0x5000, true, false));
    EXPECT_EQ(0x12, Flash(0x5000, 1)[0]);
    WindowWrite(SIM_FW1_LOM_DATA, 1, 0x00);
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(4, 0, true, true));
    // Sector erase, then chip erase.
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(6, 0x5010, true, false));
    EXPECT_EQ(0xFF, Flash(0x5000, 1)[0]);
    EXPECT_EQ(0x8000u, FlashWord(0x26) & 0xC000u);
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE, SoftwareCycle(7, 0, true, false));
    EXPECT_EQ(std::vector<uint8_t>(0x10000, 0xFF), Flash(0, 0x10000));
    // An opcode the part does not know.
    WindowWrite(SIM_FW1_LOM_SW_MENU + 4, 1, 0x77);
    EXPECT_EQ(SIM_FW1_LOM_SW_DONE | SIM_FW1_LOM_SW_ERROR, SoftwareCycle(4, 0, false, false));
    const SimFw1LomFlashCounts counts = SimFw1LomFlashCountsOf(Device());
    EXPECT_EQ(11u, counts.softwareCycles);
}

TEST_F(SimFw1LomFlashTest, FaultSwitches)
{
    StartLom(fumo_voglan, "[faults]\na0.lom_flash_error = 1\na0.lom_flash_stuck = 1\na0.lom_flash_busy = 2\n");
    // Busy for two status reads.
    EXPECT_NE(0u, WindowRead(SIM_FW1_LOM_STATUS, 2) & SIM_FW1_LOM_STATUS_IN_PROGRESS);
    EXPECT_NE(0u, WindowRead(SIM_FW1_LOM_STATUS, 2) & SIM_FW1_LOM_STATUS_IN_PROGRESS);
    EXPECT_EQ(0u, WindowRead(SIM_FW1_LOM_STATUS, 2) & SIM_FW1_LOM_STATUS_IN_PROGRESS);
    // The first cycle never ends, the second ends with an error, the third works.
    EXPECT_EQ(0u, HardwareCycle(0, 0, 1) & 0x7u);
    EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE | SIM_FW1_LOM_STATUS_ERROR, HardwareCycle(2, 0x27, 1, 0) & 0x7u);
    EXPECT_EQ(0x80, Flash(0x27, 1)[0]) << "the failed write changed nothing";
    EXPECT_EQ(SIM_FW1_LOM_STATUS_DONE, HardwareCycle(0, 0x27, 1) & 0x7u);
    EXPECT_EQ(0x80u, WindowRead(SIM_FW1_LOM_DATA, 1));

    StartLom(fumo_vog_kaw, "[faults]\na0.lom_flash_descriptor = invalid\n");
    EXPECT_EQ(0u, Read(SIM_FW1_LOM_WINDOW_CSR + SIM_FW1_LOM_STATUS) & SIM_FW1_LOM_STATUS_DESCRIPTOR_VALID);
}

} // namespace
