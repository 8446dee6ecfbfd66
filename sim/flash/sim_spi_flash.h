// The flash of a simulated adapter: a serial (SPI) flash chip driven through
// the bit-banged pins of one device register, and, on 1-gigabit adapters,
// the flash-software (FLSW) controller and a flash window in the register
// space in front of the same chip. A chip is
// present when the adapter's description names its ID (flash_jedec or
// flash_legacy_id), and on every 100-gigabit adapter, whose emulator drives
// its lines. Its contents are the adapter's NVM image from the flash
// base on: 0x20000 on 1- and 10-gigabit adapters (where the base driver's
// NVM space places the flash), 0 on the others; the flash size is the rest
// of the image.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_device.h"

// Bits of the pin register (1-gigabit 0x1C, 10-gigabit 0x1001C).
#define SIM_FLASH_PIN_CLOCK 0x1u
#define SIM_FLASH_PIN_SELECT 0x2u   // high: chip deselected
#define SIM_FLASH_PIN_DATA_IN 0x4u  // host to chip
#define SIM_FLASH_PIN_DATA_OUT 0x8u // chip to host
#define SIM_FLASH_PIN_REQUEST 0x10u
#define SIM_FLASH_PIN_GRANT 0x20u   // follows the request bit

// The flash window of 1-gigabit adapters: register offsets from here on read
// the flash bytes (lowest address in bits 7-0) and writes program them.
#define SIM_FLASH_WINDOW_REGISTER 0x20000u

// Flash-software controller registers (1-gigabit).
#define SIM_FLSW_CONTROL 0x12048u
#define SIM_FLSW_DATA 0x1204Cu
#define SIM_FLSW_COUNT 0x12050u

// The bit-bang register in front of the chip of 100-gigabit adapters (the
// W27's register 0x83110, the value behind the RDA mailbox of the others)
// and of J63 adapters (0x83110): bit 0 bit-bang mode, bit 1 the chip
// deselected, bit 3 the clock, bit 5 the data to the chip, and on a read
// bit 7 the chip's data line (while it is selected).
#define SIM_FLASH_BIT_BANG_ENABLE 0x01u
#define SIM_FLASH_BIT_BANG_DESELECT 0x02u
#define SIM_FLASH_BIT_BANG_CLOCK 0x08u
#define SIM_FLASH_BIT_BANG_DATA_TO_CHIP 0x20u
#define SIM_FLASH_BIT_BANG_DATA_FROM_CHIP 0x80u
// A value written: kept in *latch (without the chip's bit) and put on the
// chip's lines. A read: the latch with the chip's data line.
void SimFlashBitBangWrite(SimDevice *device, uint32_t *latch, uint32_t value);
uint32_t SimFlashBitBangRead(SimDevice *device, uint32_t latch);

// Where an adapter's flash lives; false when it has none.
struct SimFlashLayout {
    uint32_t pinRegister = 0; // 0: the lines are driven by the family's emulator
    bool flashSoftware = false;
    uint32_t windowOffset = 0; // register offset of the flash window (0: none)
    bool familyPins = false; // the pin register belongs to the family model (SimFlashPins*)
    uint32_t base = 0; // NVM image offset of flash byte 0
    uint32_t size = 0;
    // The chip's erases and programs count for the flash roads' fault
    // switches (sim_fw_flash_faults.h), and a power cut silences it.
    bool countedFaults = false;
};
// The adapter's family's layout (sim_family.h); false for a family without
// a flash chip.
bool SimFlashLayoutOf(const SimAdapter &adapter, SimFlashLayout *layout);
// The NVM image offset of the flash on the 1- and 10-gigabit adapters: where
// the base driver's NVM space places it.
#define SIM_FLASH_NVM_BASE 0x20000u
// Whether the adapter's description names a flash chip (flash_jedec or
// flash_legacy_id).
bool SimFlashChipNamed(const SimAdapter &adapter);
// A flash from NVM image offset base to the image's end: false when the
// image ends at or before base.
bool SimFlashLayoutFrom(const SimAdapter &adapter, uint32_t base, SimFlashLayout *layout);

// Register access of the flash models: true when the offset is theirs.
bool SimFlashReadRegister(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimFlashWriteRegister(SimDevice *device, uint32_t offset, uint32_t value);

// The pin lines of a chip whose pin register the family model keeps (the
// 40-gigabit flash control register also holds erase and status bits): the
// model hands over the pin bits written and ORs in the pins read. False when
// the device has no such chip.
bool SimFlashPinsRead(SimDevice *device, uint32_t *pins);
bool SimFlashPinsWrite(SimDevice *device, uint32_t pins);

// For tests: the first bytes (at most 4) of every SPI transaction the chip
// saw since the last clear, and the chip's status register.
std::vector<std::vector<uint8_t>> SimFlashTransactions(SimDevice *device);
void SimFlashClearTransactions(SimDevice *device);
uint8_t SimFlashStatusRegister(SimDevice *device);
