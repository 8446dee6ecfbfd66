// The software flash update of the simulated Q71 without valid firmware:
// the flash-software controller's sector erase and two-byte writes reach
// the flash copy of the Shadow RAM, so a reload and the next process read
// what was programmed; programming only clears bits, a stuck update never
// reports ready, and an adapter without flash has no controller.
#include "sim_fw1_nvm_host.h"

#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_eeprom.h"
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

TEST_F(SimFw1FlswTest, OnlyQ71WithItsFlashHasTheController)
{
    for (uint32_t macType : {fumo_Q70, fumo_Q71}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType, macType == fumo_Q71 ? "flash_present = no\n" : ""));
        EXPECT_EQ(0u, Read(SIM_FLSW_CONTROL)) << "a plain register";
        Write(SIM_FLSW_CONTROL, kSectorErase);
        EXPECT_EQ(kSectorErase, Read(SIM_FLSW_CONTROL));
    }
}

} // namespace
