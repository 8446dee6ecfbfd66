// The serial EEPROM of the simulated 1-gigabit adapter as the shared code
// reaches it through the device's registers: what the EEPROM control
// register reports per generation, the request/grant protocol, SPI and
// Microwire bit-banging through its pins, the read and write word
// registers, the words a new adapter starts with (built or from an image
// file), the host description's refusals, the reload bit, the firmware's
// word-0x12 patch, a part that stops answering, and the words kept in the
// adapter's state for the next process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "olvi_devids.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

// The simulator's clock counts nanoseconds, so a wait of 5 * kMicrosecond moves it on by 5000.
const uint64_t kMicrosecond = 1000;
const uint32_t kReportedBits = 0x1FF00; // EECD bits 8-16: what the hardware tells about the part

// Takes the first table row of the MAC type whose device ID the shared code identifies as itself;
// rows whose ID is mapped to a different one are passed over. With no such row the result is 0,
// and the description then carries device = 0x0000.
uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

// The extra text follows the adapter's own keys, so plain key lines still belong to [adapter a0],
// while a header such as [faults] opens a new section. The location is relied on elsewhere: its
// bus 0x40 turns up in the default MAC address, and one test replaces the location line by
// searching for its exact text.
std::string Adapter(uint32_t macType, const std::string &extra = std::string())
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x%04X\ndriver = xoln\n",
                  DeviceIdOf(macType));
    return "[host]\nvirtual_clock = yes\n" + std::string(text) + extra;
}

// Register access of the adapter, as every road reaches it, and the pins of
// its EEPROM control register driven as the shared code drives them.
class Fw1Eeprom
{
public:
    // The flag decides the polarity of chip select in Select and Stop and nothing else. The caller
    // still has to use the Spi or Microwire methods that fit the part, and the right number of
    // address bits.
    explicit Fw1Eeprom(bool spi) : m_spi(spi) {}

    // Looked up afresh on each access, so the same Fw1Eeprom object and the static methods follow
    // whichever host is current after a restart.
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    // A refused access is recorded as a failed expectation and yields 0. ASSERT_TRUE could not be
    // used here, because it needs a function returning void.
    static uint32_t Read(uint32_t offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), offset, &value));
        return value;
    }
    static void Write(uint32_t offset, uint32_t value) { EXPECT_TRUE(SimDeviceWriteRegister(Device(), offset, value)); }
    static void Wait(uint64_t nanoseconds) { KepPlatWaitUntil(SimClockNow() + nanoseconds); }

    // Request and grant: true when the grant came within 1000 polls.
    bool Acquire()
    {
        // The request bit is added to what the register holds, so the levels of the pins stay as
        // they were.
        Write(SIM_FW1_EECD, Read(SIM_FW1_EECD) | SIM_FW1_EECD_REQ);
        for (int i = 0; i < 1000; i++) {
            if ((Read(SIM_FW1_EECD) & SIM_FW1_EECD_GNT) != 0) {
                return true;
            }
            // The limit is 1000 polls of 5 us, or 5 ms on the virtual clock. Without moving the
            // clock between polls, a grant that depends on time could not arrive.
            Wait(5 * kMicrosecond);
        }
        // The request is withdrawn on failure, so a later Acquire starts from a register without a
        // pending request.
        Write(SIM_FW1_EECD, Read(SIM_FW1_EECD) & ~SIM_FW1_EECD_REQ);
        return false;
    }
    // The part is deselected while the grant still holds, because pin changes made after the
    // request is dropped no longer reach a part behind the handshake.
    void Release()
    {
        Stop();
        Write(SIM_FW1_EECD, Read(SIM_FW1_EECD) & ~SIM_FW1_EECD_REQ);
    }

    // Chip select is active low on SPI and active high on Microwire, so the same bit is cleared
    // for one and set for the other.
    void Select() { Set(m_spi ? 0 : SIM_FW1_EECD_CS, m_spi ? SIM_FW1_EECD_CS : 0); }
    // Deselecting ends the command, and for a write it is the point at which the part starts to
    // store the data. Clock and data in are left low, so the next selection begins without a stray
    // clock edge.
    void Stop() { Set(m_spi ? SIM_FW1_EECD_CS : 0, (m_spi ? 0 : SIM_FW1_EECD_CS) | SIM_FW1_EECD_SK | SIM_FW1_EECD_DI); }
    // Sends the lowest count bits, highest first: ShiftOut(0x6, 3) puts out 1, 1, 0. Higher bits
    // are dropped, which the 8-bit SPI address depends on: for word 0xFF the byte address 0x1FE
    // goes out as 0xFE. The loop tests before it decrements, so i runs from count - 1 down to 0
    // without wrapping, and a count of 0 sends nothing.
    void ShiftOut(uint32_t data, uint32_t count)
    {
        for (uint32_t i = count; i-- > 0;) {
            const uint32_t bit = ((data >> i) & 1u) != 0 ? SIM_FW1_EECD_DI : 0;
            // Data in gets its level in a write of its own before the clock rises, since the part
            // samples it on the rising edge.
            Set(bit, SIM_FW1_EECD_DI);
            Set(SIM_FW1_EECD_SK, 0);
            Set(0, SIM_FW1_EECD_SK);
        }
        Set(0, SIM_FW1_EECD_DI);
    }
    // Samples data out while the clock is high and collects the bits highest first. If the line is
    // stuck, the result is all ones or all zeros: 16 bits of a high line give 0xFFFF.
    uint32_t ShiftIn(uint32_t count)
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; i++) {
            Set(SIM_FW1_EECD_SK, 0);
            value = (value << 1) | ((Read(SIM_FW1_EECD) & SIM_FW1_EECD_DO) != 0 ? 1u : 0u);
            Set(0, SIM_FW1_EECD_SK);
        }
        return value;
    }

    // SPI words (8 or 16 address bits; the opcode carries address bit 8).
    std::vector<uint16_t> SpiRead(uint32_t addressBits, uint32_t word, uint32_t count)
    {
        Select();
        // With 8 address bits a byte address reaches only 0xFF, so its ninth bit travels as bit 3
        // of the opcode. Word 0x7F is byte 0xFE and goes out with 0x03; word 0x80 is byte 0x100
        // and goes out as 0x0B with address 0x00. With 16 address bits the opcode stays 0x03.
        ShiftOut(addressBits == 8 && word >= 128 ? 0x0B : 0x03, 8);
        ShiftOut(word * 2, addressBits);
        std::vector<uint16_t> words;
        // An SPI EEPROM moves on to the next byte by itself while it stays selected, so one
        // command can deliver several consecutive words.
        for (uint32_t i = 0; i < count; i++) {
            const uint32_t raw = ShiftIn(16);
            // The low byte of a word comes out first and lands in the upper half of raw. A stored
            // 0x5080 arrives as 0x8050, and the swap turns it back into 0x5080.
            words.push_back(static_cast<uint16_t>((raw >> 8) | (raw & 0xFF) << 8));
        }
        Stop();
        return words;
    }
    void SpiWrite(uint32_t addressBits, uint32_t word, uint16_t value)
    {
        Select();
        // Write enable is a command of its own and takes effect when the part is deselected, hence
        // the Stop and the new Select before the write itself. An SPI EEPROM drops the enable
        // after a write, so it is sent again for each word.
        ShiftOut(0x06, 8);
        Stop();
        Select();
        ShiftOut(addressBits == 8 && word >= 128 ? 0x0A : 0x02, 8);
        ShiftOut(word * 2, addressBits);
        // The bytes are swapped so that the low one goes out first, matching SpiRead: 0x7102 is
        // sent as 0x0271. The method returns without polling the status; the tests that use it
        // give their part no eeprom_write_us.
        ShiftOut(static_cast<uint16_t>((value >> 8) | (value & 0xFF) << 8), 16);
        Stop();
    }
    // Bit 0 of the SPI status byte means a write is in progress. An idle part answers 0 in these
    // tests; a data line stuck high reads 0xFF, which looks like a write that does not end.
    uint8_t SpiStatus()
    {
        Select();
        ShiftOut(0x05, 8);
        const uint8_t status = static_cast<uint8_t>(ShiftIn(8));
        Stop();
        return status;
    }

    // Microwire words.
    uint16_t MicrowireRead(uint32_t addressBits, uint32_t word)
    {
        Select();
        // The three bits are the start bit 1 and the read opcode 10. Unlike SPI, the address
        // counts words, and the word comes out highest bit first, so neither doubling nor a byte
        // swap is needed.
        ShiftOut(0x6, 3);
        ShiftOut(word, addressBits);
        const uint16_t value = static_cast<uint16_t>(ShiftIn(16));
        Stop();
        return value;
    }
    // True when the part turned ready within 200 polls 50 us apart.
    bool MicrowireWrite(uint32_t addressBits, uint32_t word, uint16_t value)
    {
        Select();
        // Write enable: start bit 1, opcode 00, and 11 in the two highest address bits. The zeros
        // that follow fill up the address, so the command is as long as the others: with 6 address
        // bits 5 + 4 = 9, the same as 3 + 6.
        ShiftOut(0x13, 5);
        ShiftOut(0, addressBits - 2);
        Stop();
        Select();
        // Start bit 1 and the write opcode 01. Deselecting after the 16 data bits starts the
        // programming.
        ShiftOut(0x5, 3);
        ShiftOut(word, addressBits);
        ShiftOut(value, 16);
        Stop();
        // Once selected again, the part shows its state on data out: low while it programs, high
        // when it is ready. The loop waits at most 200 * 50 us = 10 ms, so a write time of 3000 us
        // ends after about 60 waits and a line stuck low returns false.
        Select();
        bool ready = false;
        for (int i = 0; i < 200 && !ready; i++) {
            ready = (Read(SIM_FW1_EECD) & SIM_FW1_EECD_DO) != 0;
            if (!ready) {
                Wait(50 * kMicrosecond);
            }
        }
        Stop();
        return ready;
    }

    // The read register: the word, or -1 when done never came.
    static int32_t EerdRead(uint32_t word)
    {
        // The word address starts at bit 2, bit 0 starts the read, bit 1 reports done and the data
        // sits in bits 16-31; word 5 is written as 0x15. One look is enough, since the simulated
        // register has its answer by the next read. The signed 32-bit result keeps a stored
        // 0xFFFF, returned as 65535, apart from -1.
        Write(SIM_FW1_EERD, word << 2 | 1);
        const uint32_t value = Read(SIM_FW1_EERD);
        return (value & 2u) != 0 ? static_cast<int32_t>(value >> 16) : -1;
    }

private:
    // Every pin change is a read-modify-write, so the request bit and the other pins keep their
    // state; losing the request would cut the part off in mid-command. Bits are cleared before
    // they are set, so a bit named in both ends up set.
    void Set(uint32_t set, uint32_t clear) { Write(SIM_FW1_EECD, (Read(SIM_FW1_EECD) & ~clear) | set); }

    bool m_spi;
};

// Reads adapter a0's stored image directly instead of through the registers, so a test can compare
// what the pins did with what was really kept. Words lie low byte first. The bytes start as 0xFF
// and stay so if the file cannot be read or ends earlier, which makes that case look like erased
// words.
uint16_t ImageWord(const TempSimHost &host, uint32_t word)
{
    std::ifstream in(host.Directory() + "/state/a0/nvm.bin", std::ios::binary);
    in.seekg(word * 2);
    unsigned char bytes[2] = {0xFF, 0xFF};
    in.read(reinterpret_cast<char *>(bytes), 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

class SimFw1EepromTest : public ::testing::Test
{
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override
    {
        // The host goes first, while the clock it ran on is still virtual.
        host_.reset();
        SimClockUseVirtual(false);
    }
    // Success is asserted here, with the simulator's own reason as the message. A fatal assertion
    // leaves only the function it stands in, so the test body that called Start goes on from
    // there.
    void Start(const std::string &description)
    {
        host_ = std::make_unique<TempSimHost>(description);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
    }
    std::unique_ptr<TempSimHost> host_;
};

// ---- What the EEPROM control register reports ----------------------------------------
TEST_F(SimFw1EepromTest, ControlRegisterReportsThePartTheWayEachGenerationReadsIt)
{
    struct Case {
        const char *name;
        uint32_t macType;
        std::string keys;
        uint32_t reported; // EECD bits 8-16
    };
    // On the server family bits 11-14 hold the size as a power of two over 64 words: 0 is 64, 2 is
    // 256 (64 << 2) and 8 is 16384 (64 << 8). The Q36 row with 16K words is thus 0x10000 | 0x4000
    // | 0x700 = 0x14700. The erased part keeps its size but loses bit 8, giving 0x1200.
    const Case cases[] = {
        {"Q17: Microwire 64, nothing but present", fumo_Q17, "", 0x100},
        {"Q13: Microwire 64, bit 9 clear", fumo_Q13, "", 0x100},
        {"Q13: Microwire 256, bit 9 set", fumo_Q13, "eeprom_address_bits = 8\n", 0x300},
        {"Q16: SPI 8-bit, bit 13", fumo_Q16, "", 0x2300},
        {"Q16: SPI 16-bit, bits 13 and 10", fumo_Q16, "eeprom_words = 16384\n", 0x2700},
        {"Q16: Microwire 256, bit 10", fumo_Q16, "eeprom = microwire\neeprom_words = 256\n", 0x700},
        {"Q16: Microwire 64", fumo_Q16, "eeprom = microwire\n", 0x300},
        {"Q36: SPI 256 8-bit, size 2, bit 15", fumo_Q36, "", 0x8000 | 2 << 11 | 0x300},
        {"Q36: SPI 16K 16-bit, size 8, bits 10 and 16", fumo_Q36, "eeprom_words = 16384\n", 0x10000 | 8 << 11 | 0x700},
        {"Q60: SPI 64 16-bit, size 0", fumo_Q60, "eeprom_words = 64\neeprom_address_bits = 16\n", 0x700},
        {"Q73: SPI 16K, size 8, no address-size bits", fumo_Q73, "eeprom_words = 16384\n", 8 << 11 | 0x700},
        {"Q60: an erased part is not present", fumo_Q60, "eeprom_image = blank.bin\n", 2 << 11 | 0x200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old host has to go first: make_unique builds the new one before the assignment would
        // release the old.
        host_.reset();
        // Built directly, since Start takes no files. Every case gets blank.bin, 64 bytes of 0xFF,
        // but only the last one names it.
        host_ = std::make_unique<TempSimHost>(Adapter(c.macType, c.keys),
                                              std::map<std::string, std::string>{{"blank.bin", std::string(64, '\xFF')}});
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        EXPECT_EQ(c.reported, Fw1Eeprom::Read(SIM_FW1_EECD) & kReportedBits);
    }
    // The server family's error flags never read set, whatever software writes to clear them.
    Start(Adapter(fumo_Q73));
    Fw1Eeprom::Write(SIM_FW1_EECD, Fw1Eeprom::Read(SIM_FW1_EECD) | SIM_FW1_EECD_ERRORS);
    EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_ERRORS);
    // A generation without a serial EEPROM leaves the register as the stored file has it.
    Start(Adapter(fumo_rux8lan));
    EXPECT_EQ(nullptr, SimFw1EepromPart(Fw1Eeprom::Device()));
    EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD));
}

// ---- Grant ---------------------------------------------------------------------------
TEST_F(SimFw1EepromTest, PinsReachThePartOnlyWhileSoftwareHoldsTheGrant)
{
    Start(Adapter(fumo_Q60));
    Fw1Eeprom eeprom(true);
    // The stored word is the reference, independent of the pins under test.
    const uint16_t word0 = ImageWord(*host_, 0);
    EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_GNT);
    EXPECT_EQ(0xFFFFu, eeprom.SpiRead(8, 0, 1)[0]) << "without the grant the part hears nothing";
    eeprom.SpiWrite(8, 1, 0x1111);
    // The image is checked as well as the read, because without the grant a read gives 0xFFFF
    // whether or not the write was taken.
    EXPECT_NE(0x1111u, ImageWord(*host_, 1));
    ASSERT_TRUE(eeprom.Acquire());
    EXPECT_EQ(word0, eeprom.SpiRead(8, 0, 1)[0]);
    eeprom.SpiWrite(8, 1, 0x1111);
    EXPECT_EQ(0x1111u, ImageWord(*host_, 1));
    eeprom.Release();
    EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & (SIM_FW1_EECD_GNT | SIM_FW1_EECD_REQ));

    // A grant the hardware never gives.
    ASSERT_TRUE(host_->SetFault("a0.eeprom_grant_held", "yes"));
    EXPECT_FALSE(eeprom.Acquire());
    EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & (SIM_FW1_EECD_GNT | SIM_FW1_EECD_REQ)) << "the request dropped";

    // The oldest MAC has no handshake: its pins always reach the part.
    Start(Adapter(fumo_Q17));
    Fw1Eeprom oldest(false);
    // A 64-word part takes 6 address bits. No Acquire comes before this read.
    EXPECT_EQ(ImageWord(*host_, 3), oldest.MicrowireRead(6, 3));
}

// ---- Bit-banged words ------------------------------------------------------------------
TEST_F(SimFw1EepromTest, SpiWordsThroughThePins)
{
    struct Case {
        const char *name;
        uint32_t macType;
        std::string keys;
        uint32_t addressBits;
        std::vector<uint32_t> words;
    };
    // The words sit at the edges of the addressing. With 8 address bits, 0x7F and 0x80 lie on
    // either side of the opcode switch; 0xFF and 0x3FFF are the last words of their parts. Word
    // 0x80 on the 16-bit Q60 has to work with the plain opcode.
    const Case cases[] = {
        {"Q36 256 words, 8 address bits", fumo_Q36, "", 8, {0, 0x7F, 0x80, 0xFF}},
        {"Q60 16K words, 16 address bits", fumo_Q60, "eeprom_words = 16384\n", 16, {0, 0x80, 0x3FFF}},
        {"Q16 16K words, 16 address bits", fumo_Q16, "eeprom_words = 16384\n", 16, {0x12, 0x2000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        Start(Adapter(c.macType, c.keys));
        Fw1Eeprom eeprom(true);
        ASSERT_TRUE(eeprom.Acquire());
        EXPECT_EQ(0u, eeprom.SpiStatus());
        for (uint32_t word : c.words) {
            SCOPED_TRACE("word " + std::to_string(word));
            EXPECT_EQ(ImageWord(*host_, word), eeprom.SpiRead(c.addressBits, word, 1)[0]);
            // The value contains the word number, so data that lands at a wrong address is
            // noticed. The largest, 0x5000 + 0x3FFF = 0x8FFF, still fits a word.
            eeprom.SpiWrite(c.addressBits, word, static_cast<uint16_t>(0x5000 + word));
            EXPECT_EQ(0x5000 + word, ImageWord(*host_, word)) << "in the adapter's NVM image, low byte first";
            EXPECT_EQ(0x5000 + word, eeprom.SpiRead(c.addressBits, word, 1)[0]);
            if (c.macType != fumo_Q16) {
                EXPECT_EQ(static_cast<int32_t>(0x5000 + word), Fw1Eeprom::EerdRead(word)) << "the read register agrees";
            }
        }
        eeprom.Release();
    }
}

TEST_F(SimFw1EepromTest, MicrowireWordsThroughThePins)
{
    struct Case {
        const char *name;
        uint32_t macType;
        std::string keys;
        uint32_t addressBits;
        uint64_t writeMicroseconds;
    };
    const Case cases[] = {
        {"Q17 64 words", fumo_Q17, "", 6, 0},
        {"Q13 256 words, slow writes", fumo_Q13, "eeprom_address_bits = 8\neeprom_write_us = 3000\n", 8, 3000},
        {"Q16 64 words", fumo_Q16, "eeprom = microwire\n", 6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        Start(Adapter(c.macType, c.keys));
        Fw1Eeprom eeprom(false);
        // For the Q17 the first half is true and Acquire is not called, as that MAC has no
        // handshake to wait for.
        ASSERT_TRUE(c.macType == fumo_Q17 || eeprom.Acquire());
        // The highest address sets all address bits: 63 with 6 bits, 255 with 8.
        const uint32_t last = (1u << c.addressBits) - 1;
        for (uint32_t word : {1u, last}) {
            SCOPED_TRACE("word " + std::to_string(word));
            EXPECT_EQ(ImageWord(*host_, word), eeprom.MicrowireRead(c.addressBits, word));
            const uint64_t before = SimClockNow();
            EXPECT_TRUE(eeprom.MicrowireWrite(c.addressBits, word, static_cast<uint16_t>(0x6000 + word)));
            // Only a lower bound, since polling in steps of 50 us may overshoot. For the parts
            // without a write time it holds trivially.
            EXPECT_GE(SimClockNow() - before, c.writeMicroseconds * kMicrosecond) << "ready only after the write time";
            EXPECT_EQ(0x6000 + word, ImageWord(*host_, word));
            EXPECT_EQ(0x6000 + word, eeprom.MicrowireRead(c.addressBits, word));
        }
    }
}

// ---- Word registers ----------------------------------------------------------------------
TEST_F(SimFw1EepromTest, ReadAndWriteRegistersMoveOneWordEach)
{
    // EEWR exists on the Q38 and Q39 only.
    Start(Adapter(fumo_Q38, "eeprom_words = 1024\neeprom_address_bits = 16\n"));
    EXPECT_EQ(2u, Fw1Eeprom::Read(SIM_FW1_EEWR) & 2u) << "idle: ready for a word";
    // Laid out like the read register, with the data in the upper half: 0xBEEF for word 0x200 is
    // written as 0xBEEF0801.
    Fw1Eeprom::Write(SIM_FW1_EEWR, 0xBEEFu << 16 | 0x200u << 2 | 1);
    EXPECT_EQ(2u, Fw1Eeprom::Read(SIM_FW1_EEWR) & 2u);
    EXPECT_EQ(0xBEEFu, ImageWord(*host_, 0x200));
    EXPECT_EQ(0xBEEF, Fw1Eeprom::EerdRead(0x200));
    // Address bits beyond the part's size are ignored, so 1029 wraps to 1029 - 1024 = 5.
    EXPECT_EQ(ImageWord(*host_, 5), Fw1Eeprom::EerdRead(1024 + 5)) << "a 1K-word part answers word 1029 with word 5";

    // On the server family 0x102C is another register: the part is untouched.
    Start(Adapter(fumo_Q60));
    const uint16_t before = ImageWord(*host_, 0x10);
    Fw1Eeprom::Write(SIM_FW1_EEWR, 0x1234u << 16 | 0x10u << 2 | 1);
    EXPECT_EQ(before, ImageWord(*host_, 0x10));
    // On this family the register merely stores what is written, start bit included.
    EXPECT_EQ(0x1234u << 16 | 0x10u << 2 | 1, Fw1Eeprom::Read(SIM_FW1_EEWR));
    EXPECT_EQ(ImageWord(*host_, 0), Fw1Eeprom::EerdRead(256)) << "the default 256-word part aliases word 256 to 0";
}

// ---- Words of a new adapter -----------------------------------------------------------------
uint16_t Sum(const TempSimHost &host, uint32_t first)
{
    // Adds the 0x40 words of one section modulo 0x10000. The section's checksum word is chosen so
    // that an intact section comes to 0xBABA.
    uint16_t sum = 0;
    for (uint32_t word = first; word < first + 0x40; word++) {
        sum = static_cast<uint16_t>(sum + ImageWord(host, word));
    }
    return sum;
}

TEST_F(SimFw1EepromTest, NewAdapterWordsComeFromTheDescription)
{
    struct Case {
        const char *name;
        uint32_t macType;
        std::string keys;
        uint16_t sizeWord;
        std::vector<uint32_t> sections; // MAC address sections besides 0
    };
    // The size word joins 0x4000, the signature that marks a valid part, with the size from bit 10
    // up: the Q60 row is 0x4000 | 0x800 | 0x11 = 0x4811. The Q16 codes its sizes differently, 1
    // for 256 words and 7 for 16K. Sections exist where the part has room: none with 64 words, and
    // 0x100 only above 256.
    const Case cases[] = {
        {"Q17 64 words", fumo_Q17, "", 0x4000, {}},
        {"Q16 SPI 256 words 8-bit", fumo_Q16, "", 0x4000 | 1 << 10, {0x80, 0xC0}},
        {"Q16 SPI 16K words 16-bit", fumo_Q16, "eeprom_words = 16384\n", 0x4000 | 7 << 10 | 0x200, {0x80, 0xC0, 0x100}},
        {"Q60 256 words", fumo_Q60, "", 0x4000 | 2 << 10 | 0x11, {0x80, 0xC0}},
        {"Q64 16K words", fumo_Q64, "eeprom_words = 16384\n", 0x4000 | 8 << 10 | 0x11, {0x80, 0xC0, 0x100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        Start(Adapter(c.macType, "mac_address = 00:1b:21:aa:bb:c0\neeprom_version = 0x3021\n" + c.keys));
        EXPECT_EQ(0xBABAu, Sum(*host_, 0)) << "the checksum word";
        // Address bytes are stored in pairs with the first in the low half, so 00:1b becomes
        // 0x1B00, 21:aa 0xAA21 and bb:c0 0xC0BB.
        EXPECT_EQ(0x1B00u, ImageWord(*host_, 0));
        EXPECT_EQ(0xAA21u, ImageWord(*host_, 1));
        EXPECT_EQ(0xC0BBu, ImageWord(*host_, 2));
        EXPECT_EQ(0x3021u, ImageWord(*host_, 5));
        EXPECT_EQ(0x1234u, ImageWord(*host_, 8)) << "the default legacy PBA 123456-0AB";
        EXPECT_EQ(0x56ABu, ImageWord(*host_, 9));
        EXPECT_EQ(c.sizeWord, ImageWord(*host_, 0x12));
        for (uint32_t section : c.sections) {
            SCOPED_TRACE("section " + std::to_string(section));
            EXPECT_EQ(0xBABAu, Sum(*host_, section));
            // The last address byte is the high half of the section's third word, so one port
            // further adds 0x100: c1 gives 0xC1BB at 0x80, c2 gives 0xC2BB at 0xC0 and c3 gives
            // 0xC3BB at 0x100.
            EXPECT_EQ(0xC1BBu + (section == 0x80   ? 0
                                 : section == 0xC0 ? 0x100
                                                   : 0x200),
                      ImageWord(*host_, section + 2))
                << "the next port's address";
        }
    }
    // The ETrack ID and a PBA in the string form.
    Start(Adapter(fumo_Q60, "eeprom_pba = G12345-001\neeprom_etrack = 0x80001234\n"));
    // 0xFAFA in place of the number's first half says that word 9 points to a text block. The test
    // follows that pointer instead of assuming where the block lies.
    EXPECT_EQ(0xFAFAu, ImageWord(*host_, 8));
    const uint32_t block = ImageWord(*host_, 9);
    // The length counts itself: G12345-001 has ten characters, two to a word with the first in the
    // high half, which makes 1 + 5 = 6.
    EXPECT_EQ(6u, ImageWord(*host_, block)) << "length word and five words of text";
    EXPECT_EQ(static_cast<uint16_t>('G' << 8 | '1'), ImageWord(*host_, block + 1));
    EXPECT_EQ(static_cast<uint16_t>('0' << 8 | '1'), ImageWord(*host_, block + 5));
    // The 32-bit ID is stored low half first.
    EXPECT_EQ(0x1234u, ImageWord(*host_, 0x42));
    EXPECT_EQ(0x8000u, ImageWord(*host_, 0x43));
    EXPECT_EQ(0xBABAu, Sum(*host_, 0));
    // The default MAC address follows the location.
    Start(Adapter(fumo_Q60));
    EXPECT_EQ(0x1B00u, ImageWord(*host_, 0));
    EXPECT_EQ(0x4021u, ImageWord(*host_, 1)) << "bus 0x40";
    EXPECT_EQ(0x0000u, ImageWord(*host_, 2));
}

TEST_F(SimFw1EepromTest, AnImageFileGivesTheWords)
{
    // The files lie in the host directory and are named relative to it.
    std::string bytes;
    // Word n becomes the bytes n and 0xA0, which read back as 0xA000 + n. The 40 words fill 80 of
    // the part's 128 bytes, leaving an erased tail to check.
    for (uint32_t word = 0; word < 40; word++) {
        bytes += static_cast<char>(word);
        bytes += static_cast<char>(0xA0);
    }
    // Three bytes are not a whole number of words, and 130 bytes are 65 words, one more than the
    // part holds. missing.bin is deliberately not in the map.
    const std::map<std::string, std::string> files = {
        {"part.bin", bytes}, {"odd.bin", "abc"}, {"big.bin", std::string(130, '\0')}};
    host_ = std::make_unique<TempSimHost>(Adapter(fumo_Q17, "eeprom_image = part.bin\n"), files);
    ASSERT_TRUE(host_->Ok()) << host_->Error();
    EXPECT_EQ(0xA000u, ImageWord(*host_, 0));
    EXPECT_EQ(0xA027u, ImageWord(*host_, 39));
    EXPECT_EQ(0xFFFFu, ImageWord(*host_, 40)) << "beyond the file: erased";
    for (const char *bad : {"odd.bin", "big.bin", "missing.bin"}) {
        SCOPED_TRACE(bad);
        TempSimHost refused(Adapter(fumo_Q17, "eeprom_image = " + std::string(bad) + "\n"), files);
        EXPECT_FALSE(refused.Ok());
        EXPECT_NE(std::string::npos, refused.Error().find("eeprom_image")) << refused.Error();
    }
    // The same file named by an absolute path is not the host's file.
    TempSimHost absolute(Adapter(fumo_Q17, "eeprom_image = " + host_->Directory() + "/part.bin\n"), files);
    // host_ is still alive, so the path names a file that exists; the refusal comes from the path
    // being absolute.
    EXPECT_FALSE(absolute.Ok());
    EXPECT_NE(std::string::npos, absolute.Error().find("cannot read its eeprom_image")) << absolute.Error();
}

// The keys both families share, as the 1-gigabit part builds its words
// from them: a MAC address list (the function's entry, else the first),
// the legacy PBA number, a broken checksum and a part read as absent.
TEST_F(SimFw1EepromTest, TheSharedNvmKeysReachTheBuiltWords)
{
    struct Case {
        const char *name;
        std::string location; // the function
        std::string keys;
        uint16_t mac0, mac1, mac2;
        uint16_t word8, word9;
        uint16_t sum;
        bool present;
    };
    const std::string list = "mac_address = 00:1b:21:aa:bb:c0, 00:1b:21:aa:bb:d0\n";
    // The PBA number is stored high half first, so 0x87654321 gives 0x8765 and 0x4321. A broken
    // checksum makes the section's sum one too high, 0xBABB. The absent part still has its
    // complete words in the image, and only the present bit of the register differs.
    const Case cases[] = {
        {"function 0 takes the first entry", "0", list, 0x1B00, 0xAA21, 0xC0BB, 0x1234, 0x56AB, 0xBABA, true},
        {"function 1 takes its own entry", "1", list, 0x1B00, 0xAA21, 0xD0BB, 0x1234, 0x56AB, 0xBABA, true},
        {"function 2 has none: the first", "2", list, 0x1B00, 0xAA21, 0xC0BB, 0x1234, 0x56AB, 0xBABA, true},
        {"the legacy PBA number", "0", "eeprom_pba = 0x87654321\n", 0x1B00, 0x4021, 0x0000, 0x8765, 0x4321,
         0xBABA, true},
        {"a broken checksum", "0", "eeprom_checksum = broken\n", 0x1B00, 0x4021, 0x0000, 0x1234, 0x56AB, 0xBABB,
         true},
        {"read as absent", "0", "eeprom_valid = no\n", 0x1B00, 0x4021, 0x0000, 0x1234, 0x56AB, 0xBABA, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        std::string description = Adapter(fumo_Q60, c.keys);
        // Must match the text Adapter writes. If it were not found, replace would get npos as its
        // position and throw.
        const std::string from = "location = 0000:40:00.0";
        description.replace(description.find(from), from.size(), "location = 0000:40:00." + c.location);
        Start(description);
        EXPECT_EQ(c.mac0, ImageWord(*host_, 0));
        EXPECT_EQ(c.mac1, ImageWord(*host_, 1));
        EXPECT_EQ(c.mac2, ImageWord(*host_, 2));
        EXPECT_EQ(c.word8, ImageWord(*host_, 8));
        EXPECT_EQ(c.word9, ImageWord(*host_, 9));
        EXPECT_EQ(c.sum, Sum(*host_, 0));
        EXPECT_EQ(c.present, (Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_PRESENT) != 0);
    }
}

TEST_F(SimFw1EepromTest, DescriptionRefusesAPartTheAdapterCannotCarry)
{
    struct Case {
        const char *name;
        uint32_t macType;
        std::string keys;
        const char *reason;
    };
    // The limits follow from the addressing. With 8 address bits and the opcode bit, SPI reaches
    // 512 bytes, so 512 words are too many; 6 Microwire bits reach 64 words. 16384 words need
    // 32768 bytes, twice the nvm_size of 0x4000.
    const Case cases[] = {
        {"SPI on the oldest MAC", fumo_Q17, "eeprom = spi\n", "Microwire EEPROM"},
        {"Microwire on the server family", fumo_Q60, "eeprom = microwire\n", "SPI EEPROM"},
        {"an EEPROM on a LOM chipset", fumo_rux8lan, "eeprom_words = 64\n", "no serial EEPROM"},
        {"a size that is no power of two", fumo_Q60, "eeprom_words = 100\n", "power of two"},
        {"too large for 8 address bits", fumo_Q60, "eeprom_words = 512\neeprom_address_bits = 8\n", "power of two"},
        {"6-bit Microwire of 256 words", fumo_Q13, "eeprom_words = 256\neeprom_address_bits = 6\n", "power of two"},
        {"SPI with 6 address bits", fumo_Q60, "eeprom_address_bits = 6\n", "8 or 16 address bits"},
        {"a page that is no power of two", fumo_Q60, "eeprom_page = 24\n", "eeprom_page"},
        {"larger than the NVM image", fumo_Q60, "nvm_size = 0x4000\neeprom_words = 16384\n", "does not fit"},
        {"no part, yet a size", fumo_Q60, "eeprom = none\neeprom_words = 64\n", "eeprom = none"},
        {"a version of two words", fumo_Q60, "eeprom_version = 0x12345\n", "eeprom_version is one word"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempSimHost refused(Adapter(c.macType, c.keys));
        EXPECT_FALSE(refused.Ok());
        // Both the general refusal and the case's own reason are required, so a description
        // refused for something else does not pass.
        EXPECT_NE(std::string::npos, refused.Error().find("cannot carry")) << refused.Error();
        EXPECT_NE(std::string::npos, refused.Error().find(c.reason)) << refused.Error();
    }
    // These lines fail as values before the question of what the adapter can carry arises: a MAC
    // address of five bytes, a path that leaves the host directory, a number with a space in it,
    // unknown words, and a list ending in an empty entry.
    for (const char *line : {"eeprom = eprom\n", "mac_address = 00:1b:21:00:00\n", "eeprom_image = ../x.bin\n",
                             "eeprom_pba = 123 456\n", "eeprom_checksum = bad\n", "eeprom_valid = maybe\n",
                             "mac_address = 00:1b:21:00:00:01,\n"}) {
        SCOPED_TRACE(line);
        TempSimHost refused(Adapter(fumo_Q60, line));
        EXPECT_FALSE(refused.Ok());
        EXPECT_NE(std::string::npos, refused.Error().find("bad value")) << refused.Error();
    }
}

// ---- Reload, firmware patch, faults ---------------------------------------------------------
TEST_F(SimFw1EepromTest, ReloadReadsThePartAgain)
{
    Start(Adapter(fumo_Q60));
    EXPECT_NE(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_PRESENT);
    Fw1Eeprom eeprom(true);
    ASSERT_TRUE(eeprom.Acquire());
    eeprom.SpiWrite(8, 0x12, 0xFFFF); // the signature gone
    eeprom.Release();
    EXPECT_NE(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_PRESENT) << "the hardware has not read it yet";
    // 0x8 is written along with the reload bit to show that only the latter clears itself.
    Fw1Eeprom::Write(SIM_FW1_CTRL_EXT, 0x8 | SIM_FW1_CTRL_EXT_NVM_RELOAD);
    EXPECT_EQ(0x8u, Fw1Eeprom::Read(SIM_FW1_CTRL_EXT)) << "the reload bit clears itself";
    EXPECT_EQ(1u, SimFw1EepromReloads(Fw1Eeprom::Device()));
    EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_PRESENT);
    // The automatic read counts as finished although it found no signature. A part that does not
    // answer at all leaves this bit clear too.
    EXPECT_NE(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & SIM_FW1_EECD_AUTO_RD);
}

TEST_F(SimFw1EepromTest, FirmwareAppliesTheWord12Patch)
{
    struct Case {
        const char *name;
        bool pointer;
        bool stuck;
        bool applied;
    };
    // Without the pointer the firmware takes the command and releases its bits as usual, but
    // changes nothing, so the word itself has to be checked and not just the semaphore.
    const Case cases[] = {
        {"patch in place", true, false, true},
        {"no pointer to the patch", false, false, false},
        {"firmware never releases its semaphore", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        // The [faults] section is appended after the adapter's last key, so the fault is in force
        // from the start of the host.
        Start(Adapter(fumo_Q36, std::string("eeprom_words = 1024\n") +
                                    (c.stuck ? "[faults]\na0.eeprom_patch_stuck = yes\n" : "")));
        Fw1Eeprom eeprom(true);
        ASSERT_TRUE(eeprom.Acquire());
        const uint16_t sizeWord = eeprom.SpiRead(16, 0x12, 1)[0];
        eeprom.SpiWrite(16, SIM_FW1_PATCH_AREA, 0x0078);
        if (c.pointer) {
            eeprom.SpiWrite(16, SIM_FW1_PATCH_POINTER_WORD, SIM_FW1_PATCH_AREA);
        }
        // This is the value the firmware is expected to copy to word 0x12; it differs from the
        // size word read before, so an applied patch is visible.
        eeprom.SpiWrite(16, SIM_FW1_CHECKSUM_WORD, 0x4C11);
        eeprom.Release();
        // The semaphore bit is taken before the command is given, and firmware that finishes
        // clears it along with its own bit.
        Fw1Eeprom::Write(SIM_FW1_SWSM, Fw1Eeprom::Read(SIM_FW1_SWSM) | SIM_FW1_SWSM_PATCH);
        Fw1Eeprom::Write(SIM_FW1_HICR, SIM_FW1_HICR_PATCH);
        EXPECT_EQ(c.applied ? 0x4C11u : sizeWord, ImageWord(*host_, 0x12));
        EXPECT_EQ(c.stuck ? SIM_FW1_FWSM_PATCH : 0u, Fw1Eeprom::Read(SIM_FW1_FWSM) & SIM_FW1_FWSM_PATCH);
        EXPECT_EQ(c.stuck ? SIM_FW1_SWSM_PATCH : 0u, Fw1Eeprom::Read(SIM_FW1_SWSM) & SIM_FW1_SWSM_PATCH);
    }
}

TEST_F(SimFw1EepromTest, APartThatStopsAnsweringAnswersNothing)
{
    struct Case {
        const char *name;
        uint32_t macType;
        const char *level;
        bool spi;
    };
    // Each level is the one that looks busy on its bus: high sets the busy bit of the SPI status,
    // low is Microwire's sign that programming goes on.
    const Case cases[] = {
        {"SPI, data out high", fumo_Q60, "high", true},
        {"Microwire, data out low", fumo_Q13, "low", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        Start(Adapter(c.macType));
        const uint16_t word1 = ImageWord(*host_, 1);
        ASSERT_TRUE(host_->SetFault("a0.eeprom_silent", c.level));
        Fw1Eeprom eeprom(c.spi);
        EXPECT_EQ(0u, Fw1Eeprom::Read(SIM_FW1_EECD) & (SIM_FW1_EECD_PRESENT | (c.spi ? SIM_FW1_EECD_AUTO_RD : 0)))
            << "the hardware's own read found nothing";
        ASSERT_TRUE(eeprom.Acquire()) << "the grant still works";
        if (c.spi) {
            EXPECT_EQ(0xFFu, eeprom.SpiStatus()) << "busy for ever";
            // A write gives no answer of its own, so whether it was dropped shows in the
            // comparison with the image further down.
            eeprom.SpiWrite(8, 1, 0x2222);
            EXPECT_EQ(-1, Fw1Eeprom::EerdRead(1)) << "the read register never completes";
        } else {
            EXPECT_EQ(0u, eeprom.MicrowireRead(6, 1));
            EXPECT_FALSE(eeprom.MicrowireWrite(6, 1, 0x2222)) << "never ready";
        }
        eeprom.Release();
        EXPECT_EQ(word1, ImageWord(*host_, 1));
        // The fault can be lifted on the running host. The part then answers again with its old
        // word, which shows that the writes tried meanwhile were lost and not merely delayed.
        ASSERT_TRUE(host_->SetFault("a0.eeprom_silent", "off"));
        ASSERT_TRUE(eeprom.Acquire());
        EXPECT_EQ(word1, c.spi ? eeprom.SpiRead(8, 1, 1)[0] : eeprom.MicrowireRead(6, 1));
        eeprom.Release();
    }
}

// Each SPI page write counts as one write of the adapter's NVM: write_fail
// drops the Nth (the part keeps its old word), power_cut_write lets the Nth
// land and then the part answers nothing (busy for ever, the read register
// never completes) until the host is loaded again.
TEST_F(SimFw1EepromTest, SpiPageWritesAnswerTheWriteFaults)
{
    const struct {
        const char *name;
        const char *fault;
        bool secondLands;
        bool silentAfter;
    } cases[] = {
        {"write_fail drops the second", "write_fail", false, false},
        {"power_cut_write lands the second, then the power is gone", "power_cut_write", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        Start(Adapter(fumo_Q61, "eeprom_words = 1024\neeprom_address_bits = 16\n"));
        // The 2 picks the second write. Each SpiWrite is one page write, so it hits i = 1, the
        // word at 0x110.
        ASSERT_TRUE(host_->SetFault(std::string("a0.") + c.fault, "2"));
        const uint16_t before[3] = {ImageWord(*host_, 0x100), ImageWord(*host_, 0x110), ImageWord(*host_, 0x120)};
        Fw1Eeprom eeprom(true);
        ASSERT_TRUE(eeprom.Acquire());
        for (uint32_t i = 0; i < 3; i++) {
            eeprom.SpiWrite(16, 0x100 + 0x10 * i, static_cast<uint16_t>(0x7100 + i));
        }
        EXPECT_EQ(0x7100, ImageWord(*host_, 0x100)) << "the first write lands";
        EXPECT_EQ(c.secondLands ? 0x7101 : before[1], ImageWord(*host_, 0x110));
        // The third write tells the two faults apart: after a dropped write the part goes on
        // working and takes 0x7102, after a power cut it keeps its old word.
        EXPECT_EQ(c.silentAfter ? before[2] : 0x7102, ImageWord(*host_, 0x120));
        EXPECT_EQ(c.silentAfter ? 0xFFu : 0u, eeprom.SpiStatus());
        EXPECT_EQ(c.silentAfter ? -1 : static_cast<int32_t>(0x7100), Fw1Eeprom::EerdRead(0x100));
        eeprom.Release();
        // The next process has its power back and a fresh count.
        ASSERT_TRUE(host_->SetFault(std::string("a0.") + c.fault, "off"));
        ASSERT_TRUE(eeprom.Acquire());
        EXPECT_EQ(0u, eeprom.SpiStatus());
        eeprom.SpiWrite(16, 0x120, 0x7202);
        EXPECT_EQ(0x7202, ImageWord(*host_, 0x120));
        eeprom.Release();
    }
}

TEST_F(SimFw1EepromTest, EepromFaultSwitchesTakeTheirValuesOnTheirFamiliesOnly)
{
    Start(Adapter(fumo_Q60));
    struct Case {
        const char *name;
        const char *value;
        bool good;
    };
    // The silent switch takes a level, so yes is refused, while the other two are plain switches
    // and refuse a number or an unknown word.
    const Case cases[] = {
        {"a0.eeprom_silent", "high", true},        {"a0.eeprom_silent", "low", true},
        {"a0.eeprom_silent", "yes", false},        {"a0.eeprom_grant_held", "yes", true},
        {"a0.eeprom_grant_held", "3", false},      {"a0.eeprom_patch_stuck", "yes", true},
        {"a0.eeprom_patch_stuck", "always", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        std::string error;
        EXPECT_EQ(c.good, host_->SetFault(c.name, c.value, &error)) << error;
    }
    TempSimHost other("[host]\n[adapter x]\nfamily = 10g\nlocation = 0000:10:00.0\ndevice = 0x10FB\ndriver = teskn\n");
    ASSERT_TRUE(other.Ok()) << other.Error();
    std::string error;
    EXPECT_FALSE(other.SetFault("x.eeprom_grant_held", "yes", &error));
    EXPECT_NE(std::string::npos, error.find("families 1g")) << error;
    // The stop-answering switch is shared with the 10-gigabit NVM.
    EXPECT_TRUE(other.SetFault("x.eeprom_silent", "low", &error)) << error;
    EXPECT_FALSE(other.SetFault("x.eeprom_silent", "3", &error));
}

// ---- Across processes -------------------------------------------------------------------------
bool InAnotherProcess(const std::function<bool()> &Change)
{
    // The child inherits unwritten stdio buffers, and a flush there would print the same text a
    // second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // The child drops the state copied from its parent and loads the host again, as a newly
        // started process would.
        SimHostReload();
        // _exit skips the exit handlers and static destructors inherited from the parent.
        // Expectations that fail in the child are not counted in the parent, so Change has to put
        // its whole verdict into its return value.
        _exit(Change() ? 0 : 1);
    }
    int status = -1;
    // A failed fork, a child killed by a signal and a nonzero exit status all give false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SimFw1EepromTest, WordsOutliveTheProcessThatWroteThem)
{
    Start(Adapter(fumo_Q60, "eeprom_words = 16384\n"));
    // Reading before the child runs matters: the later check is about a process that already had
    // the device in use, and it must not find the value there beforehand.
    EXPECT_NE(0x7A7A, Fw1Eeprom::EerdRead(0x1234)); // this process holds the device now
    ASSERT_TRUE(InAnotherProcess([] {
        Fw1Eeprom eeprom(true);
        if (!eeprom.Acquire()) {
            return false;
        }
        eeprom.SpiWrite(16, 0x1234, 0x7A7A);
        eeprom.Release();
        return Fw1Eeprom::EerdRead(0x1234) == 0x7A7A;
    }));
    EXPECT_EQ(0x7A7A, Fw1Eeprom::EerdRead(0x1234)) << "seen at once by a process that already held the device";
    host_->Reload();
    EXPECT_EQ(0x7A7A, Fw1Eeprom::EerdRead(0x1234)) << "and by the next one";
    // Word 0x1234 lies outside the first 0x40 words, so their checksum must be unchanged.
    EXPECT_EQ(0xBABAu, Sum(*host_, 0));
}

} // namespace
