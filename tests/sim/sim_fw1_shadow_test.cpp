// The Shadow RAM of the simulated Q70 and Q71: what EECD reports, the words
// a new adapter's flash copy starts with, reads through EERD and writes
// through the Shadow RAM write register in chunks of up to 512 words, the
// flash update that makes them outlive a reload and the process, what a
// reload without it brings back, the update that never ends, and the host
// description's refusals.
#include "sim_fw1_nvm_host.h"

#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_shadow.h"
#include "sim_fw1_sync.h"

namespace {
using namespace fw1nvm;

constexpr uint32_t kChunk = 512;
constexpr uint32_t kWords = SIM_FW1_SHADOW_WORDS;
// The adapter line of a chip whose commits alternate the flash banks.
constexpr char kAlternating[] = "sr_commit = alternate\n";

// A word through EERD, or -1 when done did not come.
int32_t ReadWord(uint32_t word)
{
    Write(SIM_FW1_EERD, word << 2 | SIM_FW1_WORD_START);
    const uint32_t value = Read(SIM_FW1_EERD);
    return (value & SIM_FW1_WORD_DONE) != 0 ? static_cast<int32_t>(value >> 16) : -1;
}

// A word through the Shadow RAM write register: whether done came.
bool WriteWord(uint32_t word, uint16_t value)
{
    Write(SIM_FW1_SRWR, static_cast<uint32_t>(value) << 16 | word << 2 | SIM_FW1_WORD_START);
    return (Read(SIM_FW1_SRWR) & SIM_FW1_WORD_DONE) != 0;
}

// Chunks of up to 512 words, each under the NVM bit of SW_FW_SYNC, as the
// shared code moves them.
void TakeNvm()
{
    ASSERT_EQ(0u, Read(SIM_FW1_SW_FW_SYNC) & 0x10001u);
    Write(SIM_FW1_SW_FW_SYNC, Read(SIM_FW1_SW_FW_SYNC) | 0x1);
}
void GiveNvm() { Write(SIM_FW1_SW_FW_SYNC, Read(SIM_FW1_SW_FW_SYNC) & ~0x1u); }

std::vector<int32_t> ReadChunked(uint32_t offset, uint32_t count)
{
    std::vector<int32_t> words;
    for (uint32_t done = 0; done < count; done += kChunk) {
        TakeNvm();
        for (uint32_t i = done; i < count && i < done + kChunk; i++) {
            words.push_back(ReadWord(offset + i));
        }
        GiveNvm();
    }
    return words;
}

bool WriteChunked(uint32_t offset, const std::vector<uint16_t> &words)
{
    bool all = true;
    for (uint32_t done = 0; done < words.size(); done += kChunk) {
        TakeNvm();
        for (uint32_t i = done; i < words.size() && i < done + kChunk; i++) {
            all = WriteWord(offset + i, words[i]) && all;
        }
        GiveNvm();
    }
    return all;
}

// The firmware's flash update as the shared code starts it: true when bit 26
// came again within 20,000 polls 5 us apart.
bool FlashUpdate()
{
    Write(SIM_FW1_EECD, Read(SIM_FW1_EECD) | SIM_FW1_EECD_FLASH_UPDATE);
    for (int i = 0; i < 20000; i++) {
        if ((Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_DONE) != 0) {
            return true;
        }
        Wait(5 * kMicrosecond);
    }
    return false;
}

uint16_t Sum(uint32_t first, uint32_t count)
{
    uint16_t sum = 0;
    for (uint32_t i = first; i < first + count; i++) {
        sum = static_cast<uint16_t>(sum + ReadWord(i));
    }
    return sum;
}

class SimFw1ShadowTest : public NvmHostTest
{
};

TEST_F(SimFw1ShadowTest, ControlRegisterReportsTheShadowRamAndTheFlash)
{
    constexpr uint32_t kCommon = SIM_FW1_EECD_AUTO_RD | SIM_FW1_EECD_ADDRESS_WIDTH |
                                 SIM_FW1_SHADOW_SIZE_CODE << SIM_FW1_EECD_SIZE_SHIFT | SIM_FW1_EECD_FLASH_DONE;
    constexpr uint32_t kFlash = SIM_FW1_EECD_PRESENT | SIM_FW1_EECD_FLASH_PRESENT;
    constexpr uint32_t kReported = 0x07FFFF00u;
    struct Case {
        const char *name;
        uint32_t macType;
        const char *keys;
        uint32_t reported;
    };
    const Case cases[] = {
        {"Q70 with its flash", fumo_Q70, "", kCommon | kFlash},
        {"Q70 without a flash", fumo_Q70, "flash_present = no\n", kCommon},
        {"the flashless Q70", fumo_Q70_flashless, "", kCommon},
        {"Q71 with its flash", fumo_Q71, "", kCommon | kFlash},
        {"Q71 without a flash", fumo_Q71, "flash_present = no\n", kCommon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(c.macType, c.keys));
        EXPECT_EQ(c.reported, Read(SIM_FW1_EECD) & kReported);
        // Software's own bits stay; the reported ones do not take a write.
        Write(SIM_FW1_EECD, SIM_FW1_EECD_REQ | SIM_FW1_EECD_FLASH_BANK | SIM_FW1_EECD_SIZE_MASK);
        EXPECT_EQ(c.reported | SIM_FW1_EECD_GNT, Read(SIM_FW1_EECD) & (kReported | SIM_FW1_EECD_GNT));
        EXPECT_EQ(SIM_FW1_EECD_REQ, Read(SIM_FW1_EECD) & SIM_FW1_EECD_REQ);
    }
}

TEST_F(SimFw1ShadowTest, NewAdapterStartsWithItsDescribedWords)
{
    for (uint32_t macType : {fumo_Q70, fumo_Q71}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType, "mac_address = 00:1b:21:aa:bb:cc\neeprom_version = 0x1234\n"));
        EXPECT_EQ(0x1B00, ReadWord(0));
        EXPECT_EQ(0xAA21, ReadWord(1));
        EXPECT_EQ(0xCCBB, ReadWord(2));
        EXPECT_EQ(0x1234, ReadWord(5));
        EXPECT_EQ(5u << 2 | SIM_FW1_WORD_START | SIM_FW1_WORD_DONE, Read(SIM_FW1_EERD) & 0xFFFF)
            << "the register keeps the command it answered";
        EXPECT_EQ(0x4000, ReadWord(0x12) & 0xC000) << "the valid signature";
        EXPECT_EQ(0xBABA, Sum(0, 0x40));
        EXPECT_EQ(0xBABA, Sum(0x80, 0x40)) << "the next port's section";
        // The flash copy is the NVM image from byte 0.
        EXPECT_EQ(0x1B00, ImageWord(*host_, 0));
        EXPECT_EQ(0x1234, ImageWord(*host_, 2 * 5));
        EXPECT_EQ(0xFFFF, ReadWord(kWords - 1));
        EXPECT_EQ(0xFFFF, ReadWord(kWords)) << "beyond the Shadow RAM";
    }
    // From an image file.
    Start(Adapter(fumo_Q71, "eeprom_image = nvm.img\n"), {{"nvm.img", std::string("\x34\x12\x78\x56", 4)}});
    EXPECT_EQ(0x1234, ReadWord(0));
    EXPECT_EQ(0x5678, ReadWord(1));
    EXPECT_EQ(0xFFFF, ReadWord(2));
    // Without a flash there is nothing to load: an erased Shadow RAM.
    Start(Adapter(fumo_Q70, "flash_present = no\n"));
    EXPECT_EQ(0xFFFF, ReadWord(0));
}

TEST_F(SimFw1ShadowTest, ChunkedReadsAndWritesReachEveryWord)
{
    Start(Adapter(fumo_Q70));
    std::vector<uint16_t> words(1500);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(0xA000 + i);
    }
    ASSERT_TRUE(WriteChunked(0x100, words)); // chunks of 512, 512 and 476 words
    const std::vector<int32_t> back = ReadChunked(0x100, 1500);
    ASSERT_EQ(1500u, back.size());
    for (uint32_t i = 0; i < words.size(); i++) {
        ASSERT_EQ(words[i], back[i]) << "word " << i;
    }
    // A 600-word read: the second chunk starts at offset + 512.
    const std::vector<int32_t> six = ReadChunked(0x100, 600);
    EXPECT_EQ(0xA000 + 511, six[511]);
    EXPECT_EQ(0xA000 + 512, six[512]);
    EXPECT_EQ(0xA000 + 599, six[599]);
    EXPECT_EQ(0u, Read(SIM_FW1_SW_FW_SYNC)) << "every chunk gave the NVM back";
    // The last word, and a write beyond the Shadow RAM that lands nowhere.
    EXPECT_TRUE(WriteWord(kWords - 1, 0x1111));
    EXPECT_EQ(0x1111, ReadWord(kWords - 1));
    EXPECT_TRUE(WriteWord(kWords, 0x2222));
    EXPECT_EQ(0xFFFF, ReadWord(kWords));
    // Nothing reached the flash copy without an update.
    EXPECT_EQ(0xFFFF, ImageWord(*host_, 2 * 0x300));
}

TEST_F(SimFw1ShadowTest, FlashUpdateOutlivesReloadAndProcess)
{
    for (uint32_t macType : {fumo_Q70, fumo_Q71}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType));
        const uint64_t commits = SimFw1ShadowCommits(Device());
        ASSERT_TRUE(WriteWord(0x30, 0x5A5A));
        ASSERT_TRUE(WriteWord(0x7FF, 0x0F0F));
        ASSERT_TRUE(FlashUpdate());
        EXPECT_EQ(commits + 1, SimFw1ShadowCommits(Device()));
        EXPECT_EQ(0u, Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_UPDATE) << "the start bit clears itself";
        EXPECT_EQ(0x5A5A, ImageWord(*host_, 2 * 0x30));
        EXPECT_EQ(0x0F0F, ImageWord(*host_, 2 * 0x7FF));
        // A reload reads the flash copy: the words stay.
        Write(SIM_FW1_CTRL_EXT, SIM_FW1_CTRL_EXT_NVM_RELOAD);
        EXPECT_EQ(0x5A5A, ReadWord(0x30));
        // So does another process, and the next one after it.
        EXPECT_TRUE(InAnotherProcess([] { return ReadWord(0x30) == 0x5A5A && ReadWord(0x7FF) == 0x0F0F; }));
        host_->Reload();
        EXPECT_EQ(0x5A5A, ReadWord(0x30));
    }
}

TEST_F(SimFw1ShadowTest, ReloadWithoutUpdateBringsBackTheFlashCopy)
{
    struct Case {
        const char *name;
        uint32_t offset; // 0: a new process
        uint32_t value;
    };
    const Case cases[] = {
        {"the NVM reload bit", SIM_FW1_CTRL_EXT, SIM_FW1_CTRL_EXT_NVM_RELOAD},
        {"a global reset", SIM_FW1_CTRL, SIM_FW1_CTRL_GLOBAL_RESET | 0x40},
        {"a device reset", SIM_FW1_CTRL, SIM_FW1_CTRL_DEVICE_RESET},
        {"a new process", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(fumo_Q71));
        const int32_t before = ReadWord(5);
        ASSERT_TRUE(WriteWord(5, 0x7777));
        EXPECT_EQ(0x7777, ReadWord(5));
        if (c.offset == 0) {
            EXPECT_TRUE(InAnotherProcess([before] { return ReadWord(5) == before; }));
            host_->Reload();
        } else {
            const uint64_t reloads = SimFw1ShadowReloads(Device());
            Write(c.offset, c.value);
            EXPECT_EQ(reloads + 1, SimFw1ShadowReloads(Device()));
            // The reset and reload bits clear themselves, the others stay.
            EXPECT_EQ(c.value & 0x40, Read(c.offset));
        }
        EXPECT_EQ(before, ReadWord(5));
    }
    // Other writes of CTRL reload nothing.
    Start(Adapter(fumo_Q70));
    ASSERT_TRUE(WriteWord(5, 0x7777));
    Write(SIM_FW1_CTRL, 0x40);
    EXPECT_EQ(0x7777, ReadWord(5));
    EXPECT_EQ(0x40u, Read(SIM_FW1_CTRL));
}

TEST_F(SimFw1ShadowTest, StuckUpdateNeverEndsAndLandsNothing)
{
    Start(Adapter(fumo_Q70));
    std::string error;
    ASSERT_TRUE(host_->SetFault("a0.nvm_update_stuck", "yes", &error)) << error;
    const uint16_t before = ImageWord(*host_, 2 * 5);
    ASSERT_TRUE(WriteWord(5, 0x6543));
    EXPECT_NE(0u, Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_DONE) << "idle before the start";
    const uint64_t start = SimClockNow();
    EXPECT_FALSE(FlashUpdate());
    EXPECT_GE(SimClockNow() - start, 19999 * 5 * kMicrosecond);
    EXPECT_NE(0u, Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_UPDATE);
    EXPECT_EQ(before, ImageWord(*host_, 2 * 5));
    EXPECT_FALSE(SimFw1ShadowCommit(Device()));
    EXPECT_EQ(0u, SimFw1ShadowCommits(Device()));
    // A reset ends it; the Shadow RAM is the flash copy again.
    Write(SIM_FW1_CTRL, SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_NE(0u, Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_DONE);
    EXPECT_EQ(before, ReadWord(5));
    // Without the switch an update lands.
    ASSERT_TRUE(host_->SetFault("a0.nvm_update_stuck", "off", &error)) << error;
    ASSERT_TRUE(WriteWord(5, 0x6543));
    EXPECT_TRUE(FlashUpdate());
    EXPECT_EQ(0x6543, ImageWord(*host_, 2 * 5));
}

// On an adapter whose commits alternate, a commit of words with the valid
// mark writes the other bank, takes the mark off the old one and makes the
// written bank the active one, which a reload and the next process load;
// the flash control register shows the flash, the commit at work for a
// while and the active bank.
TEST_F(SimFw1ShadowTest, CommitsAlternateTheBanksAndTheFlashControlRegisterFollows)
{
    constexpr uint32_t kBank = SIM_FW1_SHADOW_BANK_BYTES;
    constexpr uint32_t kControl = 2 * SIM_FW1_BANK_CONTROL_WORD;
    for (uint32_t macType : {fumo_Q70, fumo_Q71}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType, kAlternating));
        EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED, Read(SIM_FW1_FLASH_CONTROL));
        Write(SIM_FW1_FLASH_CONTROL, 0xFFFFFFFFu);
        EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED, Read(SIM_FW1_FLASH_CONTROL)) << "read-only";
        const uint16_t old = static_cast<uint16_t>(ReadWord(5));
        ASSERT_TRUE(WriteWord(5, 0x1357));
        ASSERT_TRUE(FlashUpdate());
        EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED | SIM_FW1_FLASH_CONTROL_BUSY | SIM_FW1_FLASH_CONTROL_SECTOR,
                  Read(SIM_FW1_FLASH_CONTROL));
        EXPECT_NE(0u, Read(SIM_FW1_EECD) & SIM_FW1_EECD_FLASH_BANK);
        Wait(2 * kMillisecond);
        EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED | SIM_FW1_FLASH_CONTROL_SECTOR, Read(SIM_FW1_FLASH_CONTROL));
        EXPECT_EQ(0x1357, ImageWord(*host_, kBank + 2 * 5));
        EXPECT_EQ(old, ImageWord(*host_, 2 * 5)) << "the old bank keeps its words";
        EXPECT_EQ(0x4000, ImageWord(*host_, kBank + kControl) & 0xC000);
        EXPECT_EQ(0x0000, ImageWord(*host_, kControl) & 0xC000) << "the old bank lost its mark";
        // A reload and the next process take the written bank.
        Write(SIM_FW1_CTRL_EXT, SIM_FW1_CTRL_EXT_NVM_RELOAD);
        EXPECT_EQ(0x1357, ReadWord(5));
        EXPECT_NE(0u, Read(SIM_FW1_FLASH_CONTROL) & SIM_FW1_FLASH_CONTROL_SECTOR);
        EXPECT_TRUE(InAnotherProcess([] { return ReadWord(5) == 0x1357; }));
        // The next commit comes back to bank 0.
        ASSERT_TRUE(WriteWord(5, old));
        ASSERT_TRUE(FlashUpdate());
        EXPECT_EQ(0u, Read(SIM_FW1_FLASH_CONTROL) & SIM_FW1_FLASH_CONTROL_SECTOR);
        EXPECT_EQ(old, ImageWord(*host_, 2 * 5));
        EXPECT_EQ(0x4000, ImageWord(*host_, kControl) & 0xC000);
        EXPECT_EQ(0x0000, ImageWord(*host_, kBank + kControl) & 0xC000);
        host_->Reload();
        EXPECT_EQ(old, ReadWord(5));
        // Words without the mark go back into the bank they came from.
        ASSERT_TRUE(WriteWord(SIM_FW1_BANK_CONTROL_WORD, 0x0010));
        ASSERT_TRUE(FlashUpdate());
        EXPECT_EQ(0u, Read(SIM_FW1_FLASH_CONTROL) & SIM_FW1_FLASH_CONTROL_SECTOR);
        EXPECT_EQ(0x0010, ImageWord(*host_, kControl));
    }
    // By default a commit writes the bank in place: the active bank stays.
    Start(Adapter(fumo_Q70));
    ASSERT_TRUE(WriteWord(5, 0x1357));
    ASSERT_TRUE(FlashUpdate());
    EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED | SIM_FW1_FLASH_CONTROL_BUSY, Read(SIM_FW1_FLASH_CONTROL));
    EXPECT_EQ(0x1357, ImageWord(*host_, 2 * 5));
    EXPECT_EQ(0xFFFF, ImageWord(*host_, kBank + 2 * 5));
    // Without a flash nothing is detected.
    Start(Adapter(fumo_Q70, "flash_present = no\n"));
    EXPECT_EQ(0u, Read(SIM_FW1_FLASH_CONTROL));
}

TEST_F(SimFw1ShadowTest, AResetLoadsReceiveAddressZeroFromTheMacAddressWords)
{
    Start(Adapter(fumo_Q71, std::string("mac_address = 00:1b:21:aa:bb:cc\n") + kAlternating));
    for (uint32_t reset : {SIM_FW1_CTRL_GLOBAL_RESET, SIM_FW1_CTRL_DEVICE_RESET}) {
        SCOPED_TRACE(reset);
        Write(SIM_FW1_RAL0, 0);
        Write(SIM_FW1_RAH0, 0);
        Write(SIM_FW1_CTRL, reset);
        EXPECT_EQ(0xAA211B00u, Read(SIM_FW1_RAL0));
        EXPECT_EQ(SIM_FW1_RAH_ADDRESS_VALID | 0xCCBBu, Read(SIM_FW1_RAH0));
    }
    // The Shadow RAM's words as a reload finds them: committed ones.
    ASSERT_TRUE(WriteWord(0, 0x4411));
    ASSERT_TRUE(FlashUpdate());
    Write(SIM_FW1_CTRL, SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_EQ(0xAA214411u, Read(SIM_FW1_RAL0));
    std::string error;
    ASSERT_TRUE(host_->SetFault("a0.sr_reload_off", "yes", &error)) << error;
    Write(SIM_FW1_RAL0, 0x12345678);
    Write(SIM_FW1_CTRL, SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_EQ(0x12345678u, Read(SIM_FW1_RAL0));
}

TEST_F(SimFw1ShadowTest, CommitFaultsKeepTheBankOrLandNothing)
{
    std::string error;
    // sr_no_flip: the active bank is written in place.
    Start(Adapter(fumo_Q70, kAlternating));
    ASSERT_TRUE(host_->SetFault("a0.sr_no_flip", "yes", &error)) << error;
    ASSERT_TRUE(WriteWord(5, 0x2468));
    ASSERT_TRUE(FlashUpdate());
    EXPECT_EQ(0u, Read(SIM_FW1_FLASH_CONTROL) & SIM_FW1_FLASH_CONTROL_SECTOR);
    EXPECT_EQ(0x2468, ImageWord(*host_, 2 * 5));
    EXPECT_EQ(0xFFFF, ImageWord(*host_, SIM_FW1_SHADOW_BANK_BYTES + 2 * 5));
    // sr_commit_stuck: nothing lands and the busy bit stays until a reset.
    Start(Adapter(fumo_Q71, kAlternating));
    ASSERT_TRUE(host_->SetFault("a0.sr_commit_stuck", "yes", &error)) << error;
    const uint16_t before = ImageWord(*host_, 2 * 5);
    ASSERT_TRUE(WriteWord(5, 0x2468));
    (void)FlashUpdate();
    Wait(1000 * kMillisecond);
    EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED | SIM_FW1_FLASH_CONTROL_BUSY, Read(SIM_FW1_FLASH_CONTROL));
    EXPECT_EQ(before, ImageWord(*host_, 2 * 5));
    EXPECT_EQ(0xFFFF, ImageWord(*host_, SIM_FW1_SHADOW_BANK_BYTES + 2 * 5));
    EXPECT_FALSE(SimFw1ShadowCommit(Device()));
    Write(SIM_FW1_CTRL, SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_EQ(SIM_FW1_FLASH_CONTROL_DETECTED, Read(SIM_FW1_FLASH_CONTROL));
    EXPECT_EQ(before, ReadWord(5));
}

TEST_F(SimFw1ShadowTest, SilentShadowRamCompletesNoCommand)
{
    Start(Adapter(fumo_Q71));
    std::string error;
    ASSERT_TRUE(host_->SetFault("a0.eeprom_silent", "high", &error)) << error;
    EXPECT_EQ(-1, ReadWord(0));
    EXPECT_FALSE(WriteWord(0, 0x1234));
    ASSERT_TRUE(host_->SetFault("a0.eeprom_silent", "off", &error)) << error;
    EXPECT_EQ(0x1B00, ReadWord(0)) << "nothing was written";
}

TEST_F(SimFw1ShadowTest, WordAccessForTheOtherFirmwareModels)
{
    Start(Adapter(fumo_Q71));
    uint16_t value = 0;
    ASSERT_TRUE(SimFw1ShadowWriteWord(Device(), 3, 0x4321));
    EXPECT_EQ(0x4321, ReadWord(3));
    ASSERT_TRUE(SimFw1ShadowReadWord(Device(), 3, &value));
    EXPECT_EQ(0x4321, value);
    EXPECT_FALSE(SimFw1ShadowReadWord(Device(), kWords, &value));
    EXPECT_TRUE(SimFw1ShadowCommit(Device()));
    EXPECT_EQ(0x4321, ImageWord(*host_, 6));
    // A generation with a serial EEPROM has no Shadow RAM.
    Start(Adapter(fumo_Q73));
    EXPECT_FALSE(SimFw1ShadowReadWord(Device(), 0, &value));
    EXPECT_FALSE(SimFw1ShadowCommit(Device()));
}

TEST_F(SimFw1ShadowTest, DescriptionsTheAdapterCannotCarryAreRefused)
{
    struct Case {
        const char *name;
        uint32_t macType;
        const char *keys;
        const char *reason; // empty: accepted
    };
    const Case cases[] = {
        {"a serial EEPROM size on Q70", fumo_Q70, "eeprom_words = 256\n", "Shadow RAM of 2048 words"},
        {"a serial EEPROM kind on Q71", fumo_Q71, "eeprom = spi\n", "Shadow RAM"},
        {"a flash on the flashless Q70", fumo_Q70_flashless, "flash_present = yes\n", "flashless Q70 has no flash"},
        {"flash_present on Q73", fumo_Q73, "flash_present = no\n", "for Q70 and Q71 only"},
        {"an image without a flash", fumo_Q70, "flash_present = no\neeprom_image = x.img\n", "needs a flash"},
        {"an NVM image too small", fumo_Q71, "nvm_size = 0x1000\n", "nvm_size of at least 8192"},
        {"a bad flash_present", fumo_Q71, "flash_present = maybe\n", "bad value 'maybe' for flash_present"},
        {"flash_access on Q73", fumo_Q73, "flash_access = disabled\n", "flash_access is for Q70 and Q71 only"},
        {"a bad flash_access", fumo_Q70, "flash_access = maybe\n", "bad value 'maybe' for flash_access"},
        {"a kept flash on Q71", fumo_Q71, "flash_access = disabled\n", ""},
        {"no flash on Q70", fumo_Q70, "flash_present = no\n", ""},
        {"a flash chip on Q71", fumo_Q71, "flash_jedec = 0xEF4015\nnvm_size = 0x120000\n", ""},
    };
    {
        TempSimHost host("[host]\n[adapter x]\nfamily = 40g\nlocation = 0000:41:00.0\ndevice = 0x1572\n"
                         "driver = dorvn\nflash_present = no\n");
        EXPECT_FALSE(host.Ok());
        EXPECT_NE(std::string::npos, host.Error().find("takes no flash_present")) << host.Error();
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempSimHost host(Adapter(c.macType, c.keys), {{"x.img", std::string(4, '\0')}});
        if (*c.reason == 0) {
            EXPECT_TRUE(host.Ok()) << host.Error();
        } else {
            EXPECT_FALSE(host.Ok());
            EXPECT_NE(std::string::npos, host.Error().find(c.reason)) << host.Error();
        }
    }
}

TEST_F(SimFw1ShadowTest, NamedFlashChipHoldsTheFlashCopy)
{
    Start(Adapter(fumo_Q70, "flash_jedec = 0xEF4015\nnvm_size = 0x120000\n"));
    EXPECT_EQ(0x1B00, ReadWord(0));
    EXPECT_EQ(0x1B00, ImageWord(*host_, 0x20000)) << "the flash copy from the chip's first byte";
    EXPECT_EQ(0xFFFF, ImageWord(*host_, 0));
    ASSERT_TRUE(WriteWord(0x40, 0x2468));
    ASSERT_TRUE(FlashUpdate());
    EXPECT_EQ(0x2468, ImageWord(*host_, 0x20000 + 2 * 0x40));
}

} // namespace
