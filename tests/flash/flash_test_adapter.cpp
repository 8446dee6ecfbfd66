#include "flash_test_adapter.h"

#include <cstdio>

namespace {
// The flash bytes are the NVM image from here on.
const uint32_t kFlashBase = 0x20000;

FamilyAdapterSetup Setup(const FlashTestChip &chip)
{
    char lines[120];
    std::snprintf(lines, sizeof lines, "nvm_size = 0x%x\nflash_jedec = 0x%x\nflash_legacy_id = 0x%x\n",
                  kFlashBase + chip.FlashSize, chip.Jedec, chip.LegacyId);
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Registers;
    setup.AdapterLines = lines;
    return setup;
}
} // namespace

void FlashTestBitBangLines(KEP_FLASH_INFO &Info)
{
    Info.BitBangControlRegister = 0x1C;
    Info.BitBangDataRegister = 0x1C;
    Info.ClockMask = 0x1;
    Info.ChipSelectMask = 0x2;
    Info.DataOutMask = 0x4;
    Info.DataInMask = 0x8;
    Info.DataInShift = 3;
}

FlashTestAdapter::FlashTestAdapter(const FlashTestChip &chip) : FamilyAdapter(TestFamily::Gigabit1, Setup(chip))
{
    if (!Ok()) {
        return;
    }
    KEP_FLASH_INFO &info = Info();
    info.WindowSize = chip.FlashSize;
    info.FlashSize = chip.FlashSize;
    FlashTestBitBangLines(info);
    info.FlashSoftwareControlRegister = 0x12048;
    info.FlashSoftwareDataRegister = 0x1204C;
    info.FlashSoftwareCountRegister = 0x12050;
}

std::vector<uint8_t> FlashTestAdapter::Flash(uint32_t offset, uint32_t length) const
{
    return Nvm(kFlashBase + offset, length);
}

void FlashTestAdapter::FillFlash(uint32_t offset, const std::vector<uint8_t> &bytes) const
{
    FillNvm(kFlashBase + offset, bytes);
}

std::vector<uint8_t> FlashTestPattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    uint32_t state = Seed * 2654435761u + 1;
    for (auto &b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
        if (b == 0xFF) {
            b = 0x5A;
        }
    }
    return bytes;
}
