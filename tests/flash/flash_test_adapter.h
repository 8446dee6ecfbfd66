// A simulated 1-gigabit adapter with a serial flash, and an adapter record
// whose register slots reach it directly (the test's stand-in for a family
// module): the bit-banged pins at 0x1C, the flash-software registers at
// 0x12048/0x1204C/0x12050. Waits run on the virtual clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "sim_device.h"
#include "sim_host_fixture.h"

// Describes the simulated adapter: its JEDEC bytes (or a legacy-only ID)
// and the flash size.
struct FlashTestChip {
    uint32_t Jedec = 0xEF4010;
    uint16_t LegacyId = 0;
    uint32_t FlashSize = 0x10000;
};

class FlashTestAdapter {
public:
    explicit FlashTestAdapter(const FlashTestChip &chip = FlashTestChip());
    ~FlashTestAdapter();
    FlashTestAdapter(const FlashTestAdapter &) = delete;
    FlashTestAdapter &operator=(const FlashTestAdapter &) = delete;

    bool Ok() const { return m_record != nullptr; }
    const std::string &Error() const { return m_error; }
    KEP_ADAPTER_HANDLE Handle() const { return m_record; }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_record; }
    KEP_FLASH_INFO &Info() const { return m_record->FlashInfo; }
    KEP_ADAPTER_FUNCTION_TABLE &Table() const { return m_record->FunctionTable; }
    SimDevice *Device() const;
    TempSimHost &Host() { return m_host; }
    // Sets a fault of the simulated adapter (port0.<name>) and reloads it.
    bool SetFault(const std::string &name, const std::string &value);

    // The flash bytes as the host directory holds them.
    std::vector<uint8_t> Flash(uint32_t offset, uint32_t length) const;
    void FillFlash(uint32_t offset, const std::vector<uint8_t> &bytes) const;

    // Ownership taken and given back through the slots so far.
    uint32_t Acquired() const;
    uint32_t Released() const;

private:
    TempSimHost m_host;
    KEP_ADAPTER_STRUCTURE *m_record = nullptr;
    std::string m_error;
};

// The simulated 1-gigabit adapter's bit-banged pins: clock, chip select,
// data out and data in on the register at 0x1C.
void FlashTestBitBangLines(KEP_FLASH_INFO &Info);

// A test pattern of Length bytes (never 0xFF throughout).
std::vector<uint8_t> FlashTestPattern(uint32_t Length, uint8_t Seed = 1);
