// The simulated J63's flash command registers driven at register level: what
// each command does to the flash (programming only clears bits, an erase
// blanks the whole 4 KiB sector), and the result bits of transfers the
// flash refuses: words that do not match the size, a transfer crossing a
// 64-byte block or the end of the flash, an unknown command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw10_j63.h"
#include "sim_fw10_test_host.h"

namespace {

constexpr uint32_t kFlashBytes = 0x100000u;
constexpr uint32_t kStartRead = 0x80000003u;
constexpr uint32_t kStartWrite = 0xC0000003u;

class J63FlashRegsTest : public SimFw10HostTest {
protected:
    void SetUp() override
    {
        // A flash of just the default NVM's 1 MiB.
        StartHost("[host]\n[adapter j63]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\n"
                  "driver = teskn\nnvm_size = 0x100000\n");
        m_device = Device("j63");
        ASSERT_NE(nullptr, m_device);
    }
    // Runs one operation; the result register afterwards.
    uint32_t Run(uint32_t Command, uint32_t Address, uint32_t Size, uint32_t Start,
                 const std::vector<uint32_t> &Words = {})
    {
        Write(m_device, SIM_FW10_J63_FLASH_COMMAND, Command);
        Write(m_device, SIM_FW10_J63_FLASH_ADDRESS, Address);
        Write(m_device, SIM_FW10_J63_FLASH_SIZE, Size);
        for (uint32_t word : Words) {
            Write(m_device, SIM_FW10_J63_FLASH_WRITE_DATA, word);
        }
        Write(m_device, SIM_FW10_J63_FLASH_CONTROL, Start);
        EXPECT_EQ(0u, Read(m_device, SIM_FW10_J63_FLASH_CONTROL) & SIM_FW10_J63_FLASH_CONTROL_BUSY);
        return Read(m_device, SIM_FW10_J63_FLASH_RESULT);
    }
    uint32_t ReadWord(uint32_t Address)
    {
        EXPECT_EQ(0u, Run(SIM_FW10_J63_FLASH_CMD_READ, Address, 4, kStartRead + (1u << 8)));
        return Read(m_device, SIM_FW10_J63_FLASH_READ_DATA);
    }
    uint8_t FlashByte(uint32_t Offset)
    {
        uint8_t value = 0;
        EXPECT_TRUE(SimDeviceReadNvm(m_device, Offset, &value, 1));
        return value;
    }

    SimDevice *m_device = nullptr;
};

TEST_F(J63FlashRegsTest, CommandsActOnTheFlash)
{
    // The default image's first Shadow RAM word, read as the flash holds it.
    uint8_t first[4] = {};
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 0, first, 4));
    EXPECT_EQ(static_cast<uint32_t>(first[0] | first[1] << 8 | first[2] << 16 | first[3] << 24), ReadWord(0));

    // An erase blanks the sector holding the address; a write clears bits only.
    EXPECT_EQ(0u, Run(SIM_FW10_J63_FLASH_CMD_ERASE, 0x3010, 16, kStartWrite));
    for (uint32_t at : {0x3000u, 0x3FFFu}) {
        EXPECT_EQ(0xFFu, FlashByte(at));
    }
    EXPECT_EQ(0u, Run(SIM_FW10_J63_FLASH_CMD_WRITE, 0x3000, 8, kStartWrite, {0x12345678u, 0xF0F0F0F0u}));
    EXPECT_EQ(0x12345678u, ReadWord(0x3000));
    EXPECT_EQ(0u, Run(SIM_FW10_J63_FLASH_CMD_WRITE, 0x3000, 4, kStartWrite, {0xFF00FFFFu}));
    EXPECT_EQ(0x12005678u, ReadWord(0x3000));
    EXPECT_EQ(0xF0F0F0F0u, ReadWord(0x3004));
}

TEST_F(J63FlashRegsTest, RefusedTransfersChangeNothing)
{
    const struct {
        const char *Name;
        uint32_t Command, Address, Size, Start;
        std::vector<uint32_t> Words;
        uint32_t Result;
    } rows[] = {
        {"a read of two words that asks for one", SIM_FW10_J63_FLASH_CMD_READ, 0, 8, kStartRead + (1u << 8), {},
         SIM_FW10_J63_FLASH_RESULT_SIZE_MISMATCH},
        {"a write with a word too few", SIM_FW10_J63_FLASH_CMD_WRITE, 0x4000, 8, kStartWrite, {0},
         SIM_FW10_J63_FLASH_RESULT_SIZE_MISMATCH},
        {"a write across a 64-byte block", SIM_FW10_J63_FLASH_CMD_WRITE, 0x4038, 16, kStartWrite, {0, 0, 0, 0},
         SIM_FW10_J63_FLASH_RESULT_FAILED},
        {"a read past the flash", SIM_FW10_J63_FLASH_CMD_READ, kFlashBytes, 4, kStartRead + (1u << 8), {},
         SIM_FW10_J63_FLASH_RESULT_FAILED},
        {"an erase past the flash", SIM_FW10_J63_FLASH_CMD_ERASE, kFlashBytes, 16, kStartWrite, {},
         SIM_FW10_J63_FLASH_RESULT_FAILED},
        {"an unknown command", 0x81000u, 0x4000, 4, kStartWrite, {0}, SIM_FW10_J63_FLASH_RESULT_FAILED},
    };
    std::vector<uint8_t> before(kFlashBytes);
    ASSERT_TRUE(SimDeviceReadNvm(m_device, 0, before.data(), kFlashBytes));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Result, Run(row.Command, row.Address, row.Size, row.Start, row.Words));
        std::vector<uint8_t> after(kFlashBytes);
        ASSERT_TRUE(SimDeviceReadNvm(m_device, 0, after.data(), kFlashBytes));
        EXPECT_EQ(before, after);
    }
}

} // namespace
