// The software flash update of the simulated Q71 without valid firmware:
// the flash-software controller's sector erase and two-byte writes reach
// the flash copy of the Shadow RAM, so a reload and the next process read
// what was programmed; programming only clears bits, a stuck update never
// reports ready, and an adapter without flash has no controller.
#include "sim_fw1_nvm_host.h"

#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_flsw.h"
#include "sim_fw1_shadow.h"
#include "sim_spi_flash.h"

namespace {
using namespace fw1nvm;

constexpr uint32_t kReady = 1u << 30;
constexpr uint32_t kAccepted = 1u << 28;
constexpr uint32_t kSectorErase = 0x2000000;
constexpr uint32_t kWrite = 0x1000000;

int32_t ReadWord(uint32_t word)
{
    Write(SIM_FW1_EERD, word << 2 | SIM_FW1_WORD_START);
    const uint32_t value = Read(SIM_FW1_EERD);
    return (value & SIM_FW1_WORD_DONE) != 0 ? static_cast<int32_t>(value >> 16) : -1;
}

void WriteWord(uint32_t word, uint16_t value)
{
    Write(SIM_FW1_SRWR, static_cast<uint32_t>(value) << 16 | word << 2 | SIM_FW1_WORD_START);
}

// One command: ready within 1000 polls 5 us apart, then accepted.
bool Command(uint32_t command)
{
    for (int i = 0; i < 1000; i++) {
        if ((Read(SIM_FLSW_CONTROL) & kReady) != 0) {
            Write(SIM_FLSW_CONTROL, command);
            return (Read(SIM_FLSW_CONTROL) & kAccepted) != 0;
        }
        Wait(5 * kMicrosecond);
    }
    return false;
}

// The flash programmed from the Shadow RAM word by word, bank 0, as the
// shared code does it without valid firmware.
bool ProgramFromShadowRam(bool erase)
{
    if (erase && !Command(kSectorErase | 0)) {
        return false;
    }
    for (uint32_t i = 0; i < SIM_FW1_SHADOW_WORDS; i++) {
        Write(SIM_FLSW_COUNT, 2);
        if (!Command(kWrite | 2 * i)) {
            return false;
        }
        const int32_t word = ReadWord(i);
        if (word < 0) {
            return false;
        }
        Write(SIM_FLSW_DATA, static_cast<uint32_t>(word));
        Wait(1000 * kMicrosecond);
    }
    return true;
}

class SimFw1FlswTest : public NvmHostTest
{
};

TEST_F(SimFw1FlswTest, SoftwareFlashUpdateLandsWhereTheReloadReads)
{
    Start(Adapter(fumo_Q71));
    EXPECT_EQ(0u, Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_BANK) << "bank 0 is the active one";
    WriteWord(0x10, 0x1357);
    WriteWord(0x7FF, 0x2468);
    ASSERT_TRUE(ProgramFromShadowRam(true));
    EXPECT_EQ(0x1357, ImageWord(*host_, 2 * 0x10));
    EXPECT_EQ(0x2468, ImageWord(*host_, 2 * 0x7FF));
    EXPECT_EQ(0x1B00, ImageWord(*host_, 0)) << "the other words as the Shadow RAM had them";
    Write(SIM_FW1_CTRL, SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_EQ(0x1357, ReadWord(0x10));
    EXPECT_TRUE(InAnotherProcess([] { return ReadWord(0x10) == 0x1357 && ReadWord(0x7FF) == 0x2468; }));
}

TEST_F(SimFw1FlswTest, ProgrammingWithoutEraseOnlyClearsBits)
{
    Start(Adapter(fumo_Q71));
    ASSERT_EQ(0xFFFF, ReadWord(0x200));
    WriteWord(0x200, 0xF0F0);
    ASSERT_TRUE(ProgramFromShadowRam(false));
    EXPECT_EQ(0xF0F0, ImageWord(*host_, 2 * 0x200)) << "an erased word takes what is programmed";
    WriteWord(0x200, 0x0FFF);
    ASSERT_TRUE(ProgramFromShadowRam(false));
    EXPECT_EQ(0x00F0, ImageWord(*host_, 2 * 0x200)) << "without the erase only bits that are set can clear";
    Write(SIM_FW1_CTRL_EXT, SIM_FW1_CTRL_EXT_NVM_RELOAD);
    EXPECT_EQ(0x00F0, ReadWord(0x200));
}

TEST_F(SimFw1FlswTest, StuckUpdateNeverReportsReady)
{
    Start(Adapter(fumo_Q71));
    std::string error;
    ASSERT_TRUE(host_->SetFault("a0.nvm_update_stuck", "yes", &error)) << error;
    const uint16_t before = ImageWord(*host_, 0);
    EXPECT_TRUE(Command(kSectorErase | 0)) << "accepted, but it never ends";
    EXPECT_EQ(0u, Read(SIM_FLSW_CONTROL) & kReady);
    EXPECT_FALSE(Command(kWrite | 0));
    EXPECT_EQ(before, ImageWord(*host_, 0)) << "nothing was erased";
}

TEST_F(SimFw1FlswTest, AGenerationWithoutItsFlashHasNoController)
{
    for (uint32_t macType : {fumo_Q70_flashless, fumo_Q71}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType, macType == fumo_Q71 ? "flash_present = no\n" : ""));
        EXPECT_EQ(0u, Read(SIM_FLSW_CONTROL)) << "a plain register";
        Write(SIM_FLSW_CONTROL, kSectorErase);
        EXPECT_EQ(kSectorErase, Read(SIM_FLSW_CONTROL));
    }
}

// The flash the controller reaches, as bytes of the adapter's NVM image
// from the flash base on.
std::vector<uint8_t> FlashBytes(const TempSimHost &host, uint32_t base, uint32_t offset, uint32_t length)
{
    std::ifstream in(host.Directory() + "/state/a0/nvm.bin", std::ios::binary);
    in.seekg(base + offset);
    std::vector<uint8_t> bytes(length, 0);
    in.read(reinterpret_cast<char *>(bytes.data()), length);
    return bytes;
}

// Waits for the controller as the module does: 1 us polls until bit 30 is
// set and bit 29 clear; the polls it took, or -1 after the budget.
int WaitReady(int budget = 100000)
{
    for (int polls = 0; polls < budget; polls++) {
        const uint32_t control = Read(SIM_FW1_FLSW_CONTROL);
        if ((control & SIM_FW1_FLSW_READY) != 0 && (control & SIM_FW1_FLSW_WORKING) == 0) {
            return polls;
        }
        Wait(kMicrosecond);
    }
    return -1;
}

uint32_t CommandOf(uint32_t opcode, uint32_t address) { return opcode << SIM_FW1_FLSW_OPCODE_SHIFT | address; }

// The flash roads of the two generations: without a named chip the flash
// copy starts at NVM byte 0, behind a chip at 0x20000.
struct FlashCase {
    const char *name;
    uint32_t macType;
    const char *keys;
    uint32_t base;
    uint32_t size;
};
const FlashCase kFlashCases[] = {
    {"Q70 flash copy", fumo_Q70, "nvm_size = 0x10000\n", 0, 0x10000},
    {"Q71 flash copy", fumo_Q71, "nvm_size = 0x10000\n", 0, 0x10000},
    {"Q70 behind a chip", fumo_Q70, "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n", 0x20000, 0x100000},
    {"Q71 behind a chip", fumo_Q71, "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n", 0x20000, 0x100000},
};

TEST_F(SimFw1FlswTest, BurstsWriteAndReadTheFlashAndErasesTakeTimeOnTheVirtualClock)
{
    for (const FlashCase &c : kFlashCases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(c.macType, c.keys));
        ASSERT_EQ(c.size, SimFw1FlswFlashSize(Device()));
        const uint32_t sector = 0x5000;
        // An erase works for a while: neither ready nor done at once.
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_SECTOR_ERASE, sector + 0x123));
        const uint32_t control = Read(SIM_FW1_FLSW_CONTROL);
        EXPECT_EQ(SIM_FW1_FLSW_ACCEPTED | SIM_FW1_FLSW_WORKING, control & 0xF0000000u);
        EXPECT_EQ(CommandOf(SIM_FW1_FLSW_SECTOR_ERASE, sector + 0x123), control & 0x0FFFFFFFu);
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_WRITE, 0));
        EXPECT_EQ(0u, Read(SIM_FW1_FLSW_CONTROL) & SIM_FW1_FLSW_ACCEPTED) << "a command while it works";
        const int polls = WaitReady();
        EXPECT_GT(polls, 10) << "the erase took virtual time";
        EXPECT_EQ(std::vector<uint8_t>(SIM_FW1_FLSW_SECTOR, 0xFF), FlashBytes(*host_, c.base, sector, SIM_FW1_FLSW_SECTOR));

        // A burst of two dwords and two bytes, each dword waited for.
        Write(SIM_FW1_FLSW_COUNT, 10);
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_WRITE, sector + 0x10));
        ASSERT_NE(0u, Read(SIM_FW1_FLSW_CONTROL) & SIM_FW1_FLSW_ACCEPTED);
        ASSERT_GE(WaitReady(), 0);
        for (uint32_t dword : {0x44332211u, 0x88776655u, 0xFFFFAA99u}) {
            Write(SIM_FW1_FLSW_DATA, dword);
            ASSERT_GE(WaitReady(), 0);
        }
        Write(SIM_FW1_FLSW_DATA, 0); // beyond the burst: nothing lands
        const std::vector<uint8_t> expected = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xFF, 0xFF};
        EXPECT_EQ(expected, FlashBytes(*host_, c.base, sector + 0x10, 12));

        // The same bytes through a read burst.
        Write(SIM_FW1_FLSW_COUNT, 8);
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_READ, sector + 0x10));
        ASSERT_GE(WaitReady(), 0);
        EXPECT_EQ(0x44332211u, Read(SIM_FW1_FLSW_DATA));
        EXPECT_EQ(0x88776655u, Read(SIM_FW1_FLSW_DATA));

        // The device erase: the whole flash, and longer than a sector.
        ASSERT_GE(WaitReady(), 0);
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_DEVICE_ERASE, 0));
        EXPECT_GT(WaitReady(), polls);
        EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), FlashBytes(*host_, c.base, sector + 0x10, 16));
        EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), FlashBytes(*host_, c.base, 0, 16));
        EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), FlashBytes(*host_, c.base, c.size - 16, 16));
    }
}

TEST_F(SimFw1FlswTest, RejectedAndEndlessCommandsLeaveTheFlashUnchanged)
{
    const struct {
        const char *fault;
        const char *value;
        bool accepted;
    } kCases[] = {{"flsw_reject", "yes", false}, {"flsw_busy", "always", true}, {"nvm_update_stuck", "yes", true}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.fault);
        Start(Adapter(fumo_Q70, "nvm_size = 0x10000\n"));
        std::string error;
        ASSERT_TRUE(host_->SetFault(std::string("a0.") + c.fault, c.value, &error)) << error;
        const std::vector<uint8_t> before = FlashBytes(*host_, 0, 0, 0x2000);
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_SECTOR_ERASE, 0));
        EXPECT_EQ(c.accepted, (Read(SIM_FW1_FLSW_CONTROL) & SIM_FW1_FLSW_ACCEPTED) != 0);
        Write(SIM_FW1_FLSW_CONTROL, CommandOf(SIM_FW1_FLSW_DEVICE_ERASE, 0));
        Wait(10 * kMillisecond);
        EXPECT_EQ(before, FlashBytes(*host_, 0, 0, 0x2000));
        if (c.accepted) {
            EXPECT_EQ(-1, WaitReady(1000)) << "it never ends";
        }
    }
}

// The firmware's check of a staged image: Shadow RAM word 0x40 names the
// free area where the new image was written.
struct AuthenticationCase {
    const char *name;
    uint32_t macType;
    const char *fault;        // null: the firmware accepts
    uint16_t securedPointer;  // Q71: word 0x4A before the check
    uint32_t movedWord;       // the pointer word an accepted image moves (0: none)
    bool done;
    bool rejected;
};
const AuthenticationCase kAuthenticationCases[] = {
    {"Q70 accepts", fumo_Q70, nullptr, 0xFFFF, 0x10, true, false},
    {"Q71 accepts, secured module at word 0x7F0", fumo_Q71, nullptr, 0xFFFF, 0x7F0, true, false},
    {"Q71 accepts, secured module at word 0x4A", fumo_Q71, nullptr, 0x8040, 0x4A, true, false},
    {"Q70 rejects", fumo_Q70, "auth_reject", 0xFFFF, 0, true, true},
    {"Q71 rejects", fumo_Q71, "auth_reject", 0xFFFF, 0, true, true},
    {"Q70 never finishes", fumo_Q70, "auth_timeout", 0xFFFF, 0, false, false},
};

uint16_t SumOfChecksumArea()
{
    uint16_t sum = 0;
    for (uint32_t word = 0; word <= SIM_FW1_CHECKSUM_WORD; word++) {
        sum = static_cast<uint16_t>(sum + ReadWord(word));
    }
    return sum;
}

TEST_F(SimFw1FlswTest, AuthenticationAcceptsRejectsOrNeverFinishes)
{
    for (const AuthenticationCase &c : kAuthenticationCases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(c.macType, "nvm_size = 0x10000\n"));
        if (c.fault != nullptr) {
            std::string error;
            ASSERT_TRUE(host_->SetFault(std::string("a0.") + c.fault, "yes", &error)) << error;
        }
        const uint32_t idle = Read(SIM_FW1_FW_UPDATE);
        EXPECT_EQ(SIM_FW1_FW_UPDATE_DONE, idle & 0xE0000000u) << "the previous update is done";
        WriteWord(0x4A, c.securedPointer);
        WriteWord(0x40, 0x8080);
        const uint16_t before[] = {static_cast<uint16_t>(ReadWord(0x10)), static_cast<uint16_t>(ReadWord(0x7F0))};
        const uint16_t flashBefore = ImageWord(*host_, 2 * 0x10);

        Write(SIM_FW1_FW_UPDATE, (idle & ~SIM_FW1_FW_UPDATE_DONE) | SIM_FW1_FW_UPDATE_START);
        EXPECT_EQ(SIM_FW1_FW_UPDATE_START, Read(SIM_FW1_FW_UPDATE) & 0xE0000000u) << "running";
        Wait(200 * kMillisecond);
        const uint32_t after = Read(SIM_FW1_FW_UPDATE);
        EXPECT_EQ(c.done, (after & SIM_FW1_FW_UPDATE_DONE) != 0);
        EXPECT_EQ(c.rejected, (after & SIM_FW1_FW_UPDATE_REJECTED) != 0);
        EXPECT_EQ(c.done, (after & SIM_FW1_FW_UPDATE_START) == 0) << "start clears when it is done";
        EXPECT_EQ(1u, SimFw1FlswAuthentications(Device()));
        if (c.movedWord != 0) {
            EXPECT_EQ(0x8080, ReadWord(c.movedWord));
            EXPECT_EQ(0xBABA, SumOfChecksumArea()) << "the checksum kept up";
            EXPECT_EQ(0x8080, ImageWord(*host_, 2 * c.movedWord)) << "committed to the flash";
            EXPECT_EQ(1u, SimFw1FlswAcceptedImages(Device()));
        } else {
            EXPECT_EQ(before[0], ReadWord(0x10));
            EXPECT_EQ(before[1], ReadWord(0x7F0));
            EXPECT_EQ(flashBefore, ImageWord(*host_, 2 * 0x10)) << "nothing committed";
            EXPECT_EQ(0u, SimFw1FlswAcceptedImages(Device()));
        }
        if (!c.done) {
            Wait(10 * 1000 * kMillisecond);
            EXPECT_EQ(0u, Read(SIM_FW1_FW_UPDATE) & SIM_FW1_FW_UPDATE_DONE) << "still running after 10 s";
        }
    }
}

} // namespace
