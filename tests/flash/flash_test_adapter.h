// A 1-gigabit adapter with a serial flash on a fresh simulated host
// (family_adapter_fixture.h), whose register slots reach the simulated
// device directly (the test's stand-in for a family module): the bit-banged
// pins at 0x1C, the flash-software registers at 0x12048/0x1204C/0x12050.
// Waits run on the virtual clock.
#pragma once

#include <cstdint>
#include <vector>

#include "family_adapter_fixture.h"

// Describes the simulated adapter: its JEDEC bytes (or a legacy-only ID)
// and the flash size.
struct FlashTestChip {
    uint32_t Jedec = 0xEF4010;
    uint16_t LegacyId = 0;
    uint32_t FlashSize = 0x10000;
};

class FlashTestAdapter : public FamilyAdapter {
public:
    explicit FlashTestAdapter(const FlashTestChip &chip = FlashTestChip());

    // The flash bytes as the host directory holds them.
    std::vector<uint8_t> Flash(uint32_t offset, uint32_t length) const;
    void FillFlash(uint32_t offset, const std::vector<uint8_t> &bytes) const;
};

// The simulated 1-gigabit adapter's bit-banged pins: clock, chip select,
// data out and data in on the register at 0x1C.
void FlashTestBitBangLines(KEP_FLASH_INFO &Info);

// A test pattern of Length bytes (never 0xFF throughout).
std::vector<uint8_t> FlashTestPattern(uint32_t Length, uint8_t Seed = 1);
