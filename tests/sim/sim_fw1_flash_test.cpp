// The simulated 1-gigabit controller's flash registers around a named serial
// flash chip: FLA's size bits and its whole-chip erase (and an erase the
// fault keeps running), the flash configuration register of each generation,
// the Q70/Q71 flash ID register and their pins at 0x1201C, FLOP as a stored
// register, and the stored-register behaviour of an adapter without a chip.
#include "sim_fw1_nvm_host.h"

#include <fstream>
#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_flash.h"
#include "sim_spi_flash.h"

namespace {
using namespace fw1nvm;

std::vector<uint8_t> ImageBytes(const TempSimHost &host, uint32_t offset, uint32_t length)
{
    std::ifstream in(host.Directory() + "/state/a0/nvm.bin", std::ios::binary);
    in.seekg(offset);
    std::vector<uint8_t> bytes(length);
    in.read(reinterpret_cast<char *>(bytes.data()), length);
    // Cutting to the bytes really read keeps a short file from passing: the zeros left in the tail
    // would look like programmed bytes. A file that cannot be opened gives an empty vector.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

class SimFw1FlashTest : public NvmHostTest
{
};

TEST_F(SimFw1FlashTest, TheRegistersDescribeTheChipOnEachGeneration)
{
    struct Row {
        const char *Name;
        uint32_t MacType;
        const char *Chip;
        uint32_t ConfigRegister;  // 0: none
        // The chip size is 64 KB shifted left by this: 0 for 64 KB, 3 for 512 KB, 4 for 1 MB.
        uint32_t Exponent;
        uint32_t FlashId;         // 0x12068, 0: not decoded here
    };
    // nvm_size covers the chip and the 0x20000 bytes in front of it, so 512 KB needs 0x20000 +
    // 0x80000 = 0xA0000. The flash ID holds the manufacturer in bits 15-8, the type above it and
    // the capacity on top: 0xEF4014 reads as 0x1440EF00, and the legacy 0xBF49 leaves the type
    // byte 0.
    const Row rows[] = {
        {"Q64, 512 KB", fumo_Q64, "flash_jedec = 0xEF4013\nnvm_size = 0xA0000\n", SIM_FW1_FLASH_CONFIG_Q64, 3, 0},
        {"Q73, 1 MB", fumo_Q73, "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n", SIM_FW1_FLASH_CONFIG, 4, 0},
        {"Q70, 1 MB", fumo_Q70, "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n", SIM_FW1_FLASH_CONFIG, 4,
         0x1440EF00},
        {"Q71, legacy SST", fumo_Q71, "flash_legacy_id = 0xBF49\nnvm_size = 0xA0000\n", SIM_FW1_FLASH_CONFIG, 3,
         0x4900BF00},
        {"Q60, 64 KB", fumo_Q60, "flash_jedec = 0xEF4010\nnvm_size = 0x30000\n", 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        Start(Adapter(row.MacType, row.Chip));
        EXPECT_EQ(row.Exponent << SIM_FW1_FLA_SIZE_SHIFT, Read(SIM_FW1_FLA) & (7u << SIM_FW1_FLA_SIZE_SHIFT));
        EXPECT_EQ(0u, Read(SIM_FW1_FLA) & (SIM_FW1_FLA_ERASE | SIM_FW1_FLA_BUSY));
        if (row.ConfigRegister != 0) {
            // The whole register is compared, not just the size field, so any further bit that
            // reads set fails the row.
            EXPECT_EQ(SIM_FW1_FLASH_CONFIG_BIT13 | row.Exponent << SIM_FW1_FLASH_CONFIG_SIZE_SHIFT,
                      Read(row.ConfigRegister));
            // A stored register would read back 0 here; bit 13 keeps the real one nonzero whatever
            // the size.
            Write(row.ConfigRegister, 0);
            EXPECT_NE(0u, Read(row.ConfigRegister)) << "read-only";
        }
        if (row.FlashId != 0) {
            EXPECT_EQ(row.FlashId, Read(SIM_FW1_FLASH_ID));
        }
        Write(0x103C, 0x03D820C7);
        EXPECT_EQ(0x03D820C7u, Read(0x103C)) << "FLOP is stored";
    }
}

TEST_F(SimFw1FlashTest, WithoutAChipTheOffsetsKeepTheStoredRegisters)
{
    Start(Adapter(fumo_Q73));
    for (uint32_t offset : {SIM_FW1_FLA, SIM_FW1_FLASH_CONFIG}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(0u, Read(offset));
        Write(offset, 0x80002700);
        EXPECT_EQ(0x80002700u, Read(offset));
    }
}

TEST_F(SimFw1FlashTest, TheFlaEraseBlanksTheWholeChipAtOnceOrNeverEndsUnderTheFault)
{
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "stuck" : "erase");
        Start(Adapter(fumo_Q73, std::string("flash_jedec = 0xEF4013\nnvm_size = 0xA0000\n") +
                                     (stuck ? "[faults]\na0.fla_erase_stuck = yes\n" : "")));
        // Program a few bytes through the window, then erase.
        Write(SIM_FLASH_WINDOW_REGISTER + 0x100, 0x12345600);
        // 0x7FFFC is the last dword of the 512 KB chip. With marks near both ends, an erase that
        // stops early is noticed.
        Write(SIM_FLASH_WINDOW_REGISTER + 0x7FFFC, 0x0);
        // Proves that the window write landed. Otherwise the blank check below would also pass on
        // a chip that was never programmed.
        ASSERT_EQ(0x00u, ImageBytes(*host_, 0x20100, 1).at(0));
        Write(SIM_FW1_FLA, SIM_FW1_FLA_ERASE | 0x2);
        // The image is taken before FLA is read again, so the erase has to be complete without a
        // poll.
        const std::vector<uint8_t> chip = ImageBytes(*host_, 0x20000, 0x80000);
        ASSERT_EQ(0x80000u, chip.size());
        if (!stuck) {
            EXPECT_EQ(0u, Read(SIM_FW1_FLA) & (SIM_FW1_FLA_BUSY | SIM_FW1_FLA_ERASE));
            // ASSERT ends the test at the first byte that is not blank, instead of reporting up to
            // 524288 failures.
            for (uint8_t byte : chip) {
                ASSERT_EQ(0xFF, byte);
            }
        } else {
            EXPECT_EQ(SIM_FW1_FLA_BUSY, Read(SIM_FW1_FLA) & SIM_FW1_FLA_BUSY);
            // Under the fault both marks must survive: the erase is busy but has not touched the
            // chip.
            EXPECT_EQ(0x00u, chip[0x100]);
            EXPECT_EQ(0x00u, chip[0x7FFFC]);
        }
        EXPECT_EQ(SIM_FLASH_PIN_SELECT, Read(SIM_FW1_FLA) & SIM_FLASH_PIN_SELECT) << "the pins keep what was written";
    }
}

TEST_F(SimFw1FlashTest, Q70DrivesTheChipThroughItsOwnPinRegister)
{
    Start(Adapter(fumo_Q70, "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n"));
    // One JEDEC ID transaction bit-banged on 0x1201C.
    auto clockByte = [](uint8_t out) {
        uint8_t in = 0;
        // Bits go out and come in with the highest first, so the first bit read ends up as bit 7.
        for (int bit = 7; bit >= 0; bit--) {
            const uint32_t data = ((out >> bit) & 1) != 0 ? SIM_FLASH_PIN_DATA_IN : 0;
            // The data is set up while the clock is low, and the answer is read while it is high.
            // No write in this loop raises the select pin, because that would end the transaction
            // between two bytes.
            Write(SIM_FW1_Q7X_FLASH_PINS, data);
            Write(SIM_FW1_Q7X_FLASH_PINS, data | SIM_FLASH_PIN_CLOCK);
            in = static_cast<uint8_t>(in << 1 | ((Read(SIM_FW1_Q7X_FLASH_PINS) & SIM_FLASH_PIN_DATA_OUT) != 0));
            Write(SIM_FW1_Q7X_FLASH_PINS, data);
        }
        return in;
    };
    // Select goes high and then low, so that the chip sees a fresh start before the command byte.
    Write(SIM_FW1_Q7X_FLASH_PINS, SIM_FLASH_PIN_SELECT);
    Write(SIM_FW1_Q7X_FLASH_PINS, 0);
    (void)clockByte(0x9F);
    // The zeros sent are only there to clock the answer out, one ID byte per call: 0xEF, 0x40,
    // 0x14.
    const uint8_t manufacturer = clockByte(0);
    const uint8_t type = clockByte(0);
    const uint8_t capacity = clockByte(0);
    Write(SIM_FW1_Q7X_FLASH_PINS, SIM_FLASH_PIN_SELECT);
    EXPECT_EQ(0xEF, manufacturer);
    EXPECT_EQ(0x40, type);
    EXPECT_EQ(0x14, capacity);
    EXPECT_EQ(1u, SimFlashTransactions(Device()).size());
}

} // namespace

TEST_F(SimFw1FlashTest, AQ70WhoseFirmwareKeepsTheFlashReadsFlaBit6SetUnlessTheProtectionIsOff)
{
    // bit6 is compared after the write of 0, bit6AfterSet after the write that sets the bit.
    struct Case {
        const char *name;
        const char *keys;
        uint32_t bit6;  // what FLA bit 6 reads after software cleared and then set it
        uint32_t bit6AfterSet;
    };
    const Case cases[] = {
        {"open flash: bit 6 stored", "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n", 0, SIM_FW1_FLA_ACCESS_DISABLED},
        {"kept flash with a chip", "flash_jedec = 0xEF4014\nnvm_size = 0x120000\nflash_access = disabled\n",
         SIM_FW1_FLA_ACCESS_DISABLED, SIM_FW1_FLA_ACCESS_DISABLED},
        {"kept flash without a chip named", "flash_access = disabled\n", SIM_FW1_FLA_ACCESS_DISABLED,
         SIM_FW1_FLA_ACCESS_DISABLED},
        {"kept flash, protection off", "flash_access = disabled\n[faults]\na0.flash_protection_off = yes\n", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(fumo_Q70, c.keys));
        // Both writes are needed to tell the behaviours apart. After the 0 alone, a stored bit and
        // one that is held clear both read 0; after the set, a stored bit and one that is held set
        // read the same.
        Write(SIM_FW1_FLA, 0);
        EXPECT_EQ(c.bit6, Read(SIM_FW1_FLA) & SIM_FW1_FLA_ACCESS_DISABLED);
        Write(SIM_FW1_FLA, SIM_FW1_FLA_ACCESS_DISABLED);
        EXPECT_EQ(c.bit6AfterSet, Read(SIM_FW1_FLA) & SIM_FW1_FLA_ACCESS_DISABLED);
    }
}
