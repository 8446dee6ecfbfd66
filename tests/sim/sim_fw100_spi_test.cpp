// The flash controllers of the simulated 100-gigabit adapter driven through
// their registers: the register SPI controller's transfers and rules, the
// blank and globally blank states it and the NVM status register show, and
// the bit-banged lines of the serial flash chip on both generations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

// Reads OR their number of dwords into this value from bit 8 up, and it must fit the byte count:
// 16 bytes go with 4u << 8, 4 bytes with 1u << 8. Erases start with kStartWrite, as writes do.
constexpr uint32_t kStartRead = 0x80000003u;
constexpr uint32_t kStartWrite = 0xC0000003u;
constexpr uint32_t kCommandRead = 0x11000u;
constexpr uint32_t kCommandWrite = 0x21000u;
constexpr uint32_t kCommandErase = 0x41000u;
constexpr uint32_t kError = 0x80000000u;
constexpr uint32_t kMismatch = 0x40000000u;

std::string Host(const char *Device)
{
    return std::string("[host]\nvirtual_clock = yes\n[adapter port0]\nlocation = 0000:5e:00.0\ndevice = ") + Device +
           "\ndriver = sivon\nfamily = 100g\n";
}

class Fw100SpiTest : public ::testing::Test {
protected:
    void Make(const char *Device)
    {
        // The old host goes before the new one is built. Assigning over it would construct the
        // second while the first still lives and run the first's destructor last, although
        // Device() finds its adapter through the one current host.
        host_.reset();
        host_ = std::make_unique<TempSimHost>(Host(Device));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
    }
    SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    uint32_t Reg(uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), Offset, &value));
        return value;
    }
    void Put(uint32_t Offset, uint32_t Value) { EXPECT_TRUE(SimDeviceWriteRegister(Device(), Offset, Value)); }
    // One transfer; the result register.
    uint32_t Transfer(uint32_t Command, uint32_t Address, uint32_t Count, uint32_t Start,
                      const std::vector<uint32_t> &Data = {})
    {
        // Parameters and data go in first because the write to the control register starts the
        // transfer with what is set by then. The start bit must read 0 straight afterwards. What a
        // read fetched stays behind for the caller, who takes one dword per read of the data
        // register.
        Put(SIM_FW100_REG_SPI_COMMAND, Command);
        Put(SIM_FW100_REG_SPI_ADDRESS, Address);
        Put(SIM_FW100_REG_SPI_COUNT, Count);
        for (uint32_t dword : Data) {
            Put(SIM_FW100_REG_SPI_WRITE_DATA, dword);
        }
        Put(SIM_FW100_REG_SPI_CONTROL, Start);
        EXPECT_EQ(0u, Reg(SIM_FW100_REG_SPI_CONTROL) & 0x80000000u);
        return Reg(SIM_FW100_REG_SPI_RESULT);
    }
    std::unique_ptr<TempSimHost> host_;
};

TEST_F(Fw100SpiTest, TransfersFollowTheControllersRules)
{
    Make("0x1592");
    EXPECT_EQ(0xC0u, Reg(SIM_FW100_REG_NVM_STATUS));
    // An erase, then a write of 16 bytes that only clears bits, then the read.
    const uint32_t at = 0x420040;
    EXPECT_EQ(0u, Transfer(kCommandErase, at, 16, kStartWrite));
    EXPECT_EQ(0u, Transfer(kCommandWrite, at, 16, kStartWrite, {0x11223344, 0x55667788, 0xFFFFFFFF, 0x0}));
    // Nothing erases between the two writes, so the flash keeps the AND of both: 0x11223344 &
    // 0xFFFFFF00 is 0x11223300, and dwords written over with all ones stay as they were.
    EXPECT_EQ(0u, Transfer(kCommandWrite, at, 16, kStartWrite, {0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(0u, Transfer(kCommandRead, at, 16, kStartRead | 4u << 8));
    EXPECT_EQ(0x11223300u, Reg(SIM_FW100_REG_SPI_READ_DATA));
    EXPECT_EQ(0x55667788u, Reg(SIM_FW100_REG_SPI_READ_DATA));
    EXPECT_EQ(0xFFFFFFFFu, Reg(SIM_FW100_REG_SPI_READ_DATA));
    EXPECT_EQ(0u, Reg(SIM_FW100_REG_SPI_READ_DATA));
    // The rest of the erased sector reads erased.
    EXPECT_EQ(0u, Transfer(kCommandRead, at + 0x40, 4, kStartRead | 1u << 8));
    EXPECT_EQ(0xFFFFFFFFu, Reg(SIM_FW100_REG_SPI_READ_DATA));

    struct Case {
        const char *Name;
        uint32_t Command, Address, Count, Start;
        std::vector<uint32_t> Data;
        uint32_t Result;
    };
    // The sums behind the rows: 8 bytes from 0x3C end at 0x44, across the boundary at 0x40; 8
    // bytes need two dwords, not one; the flash's size is the first address outside it.
    const Case cases[] = {
        {"read across 64 bytes", kCommandRead, 0x3C, 8, kStartRead | 2u << 8, {}, kMismatch},
        {"read count and dwords differ", kCommandRead, 0, 8, kStartRead | 1u << 8, {}, kMismatch},
        {"write of fewer dwords than the count", kCommandWrite, at, 8, kStartWrite, {1}, kMismatch},
        {"erase with a count other than 16", kCommandErase, at, 4, kStartWrite, {}, kMismatch},
        {"read past the flash", kCommandRead, SIM_FW100_FLASH_SIZE, 4, kStartRead | 1u << 8, {}, kError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Result, Transfer(c.Command, c.Address, c.Count, c.Start, c.Data));
    }
}

TEST_F(Fw100SpiTest, BlankStatesAndTheControllerAfterPowerOn)
{
    struct Case {
        const char *Name;
        uint32_t EraseFrom; // the flash is erased from here on
        uint32_t Status;    // the NVM status register
        bool ControllerWorks;
    };
    const Case cases[] = {
        {"valid image", SIM_FW100_FLASH_SIZE, 0xC0, true},
        {"no firmware code", 0x20000, 0x80, true},
        {"all erased", 0, 0x00, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a new adapter, as a controller that came up once stays up even over an
        // erased first sector. The steps after the loop go on with the last case's blank adapter.
        Make("0x1592");
        if (c.EraseFrom < SIM_FW100_FLASH_SIZE) {
            std::vector<uint8_t> blank(SIM_FW100_FLASH_SIZE - c.EraseFrom, 0xFF);
            ASSERT_TRUE(SimDeviceWriteNvm(Device(), c.EraseFrom, blank.data(), blank.size()));
        }
        EXPECT_EQ(c.Status, Reg(SIM_FW100_REG_NVM_STATUS));
        EXPECT_EQ(c.ControllerWorks ? 0u : kError, Transfer(kCommandRead, 0, 4, kStartRead | 1u << 8));
    }
    // Data in the first sector brings the controller up, and it stays up.
    const uint8_t data[4] = {0x40, 0x00, 0x12, 0x34};
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, data, sizeof(data)));
    EXPECT_EQ(0x80u, Reg(SIM_FW100_REG_NVM_STATUS));
    // This erase makes the first sector blank again, yet the read after it gives 0 where the
    // all-erased case gave kError: being up outlasts the data that brought the controller up.
    EXPECT_EQ(0u, Transfer(kCommandErase, 0, 16, kStartWrite));
    EXPECT_EQ(0u, Transfer(kCommandRead, 0, 4, kStartRead | 1u << 8));
}

// Clocks one byte out on the lines (most significant bit first), returning
// the bits the chip sent back.
template <typename Write, typename Read> uint8_t ShiftByte(uint8_t Out, Write write, Read read)
{
    // Bit 5 carries the outgoing bit, bit 3 is the clock, and bit 7 of the read value is the
    // chip's answer, sampled while the clock is high. A 1 goes out as 0x21 then 0x29, a 0 as 0x01
    // then 0x09.
    uint8_t in = 0;
    for (int bit = 7; bit >= 0; bit--) {
        const uint32_t data = (Out >> bit) & 1u;
        write(data << 5 | 0x1);
        write(data << 5 | 0x9);
        in = static_cast<uint8_t>(in << 1 | ((read() & 0x80u) != 0 ? 1 : 0));
    }
    return in;
}

TEST_F(Fw100SpiTest, TheChipAnswersOnTheBitBangLinesOfBothGenerations)
{
    for (const char *device : {"0x1592", "0x12D3"}) {
        SCOPED_TRACE(device);
        Make(device);
        const bool w27 = std::string(device) == "0x12D3";
        auto write = [&](uint32_t value) {
            if (w27) {
                Put(SIM_FW100_REG_BIT_BANG, value);
                return;
            }
            // Here the line value travels in a mailbox request: setup words and data first, then
            // the command that runs it. The read below loads its own setup words, since the
            // registers still hold those of the last write.
            Put(SIM_FW100_REG_RDA_SETUP0, 0xC0020002u);
            Put(SIM_FW100_REG_RDA_SETUP1, 0x001C000Fu);
            Put(SIM_FW100_REG_RDA_SETUP2, 0x300u);
            Put(SIM_FW100_REG_RDA_WRITE_LOW, value);
            Put(SIM_FW100_REG_RDA_WRITE_HIGH, 0);
            Put(SIM_FW100_REG_RDA_COMMAND, 0x80000004u);
            EXPECT_EQ(0u, Reg(SIM_FW100_REG_RDA_STATUS));
        };
        auto read = [&]() {
            if (w27) {
                return Reg(SIM_FW100_REG_BIT_BANG);
            }
            Put(SIM_FW100_REG_RDA_SETUP0, 0xC0000002u);
            Put(SIM_FW100_REG_RDA_SETUP1, 0x001C000Fu);
            Put(SIM_FW100_REG_RDA_SETUP2, 0x300u);
            Put(SIM_FW100_REG_RDA_COMMAND, 0x80000103u);
            return Reg(SIM_FW100_REG_RDA_READ_LOW);
        };
        // Read command at address 0: the first byte of the image.
        std::vector<uint8_t> first(2);
        ASSERT_TRUE(SimDeviceReadNvm(Device(), 0, first.data(), 2));
        write(0x1);
        for (uint8_t b : {0x03, 0x00, 0x00, 0x00}) {
            (void)ShiftByte(b, write, read);
        }
        // The bytes sent while the chip answers are filler. The second answer needs no new
        // address, because the chip moves on by itself until the 0x3 below sets bit 1 of the lines
        // and ends the command.
        EXPECT_EQ(first[0], ShiftByte(0xFF, write, read));
        EXPECT_EQ(first[1], ShiftByte(0xFF, write, read));
        write(0x3);
        if (!w27) {
            // A request the mailbox does not know fails with its error code.
            Put(SIM_FW100_REG_RDA_SETUP0, 0x12345678u);
            Put(SIM_FW100_REG_RDA_COMMAND, 0x80000004u);
            EXPECT_EQ(0x80000000u, Reg(SIM_FW100_REG_RDA_STATUS));
            EXPECT_NE(0u, Reg(SIM_FW100_REG_RDA_ERROR) & 0x38000000u);
        }
    }
}

} // namespace
