// The bit-bang register of the chips that a family's emulator puts behind
// a register of its own (100-gigabit and J63 adapters): the chip is
// selected while bit-bang mode is on and the deselect bit is clear, and it
// samples the data bit on each rising clock edge.
#include "sim_spi_flash_i.h"

void SimFlashBitBangWrite(SimDevice *device, uint32_t *latch, uint32_t value)
{
    *latch = value & ~SIM_FLASH_BIT_BANG_DATA_FROM_CHIP;
    SimFlashChip *chip = SimFlashChipOf(device);
    if (chip == nullptr) {
        return;
    }
    const bool select = (value & SIM_FLASH_BIT_BANG_ENABLE) != 0 && (value & SIM_FLASH_BIT_BANG_DESELECT) == 0;
    SimFlashChipDrive(device, chip, select, (value & SIM_FLASH_BIT_BANG_CLOCK) != 0,
                      (value & SIM_FLASH_BIT_BANG_DATA_TO_CHIP) != 0);
}

uint32_t SimFlashBitBangRead(SimDevice *device, uint32_t latch)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    const bool data = chip != nullptr && chip->selected && chip->dataOut;
    return latch | (data ? SIM_FLASH_BIT_BANG_DATA_FROM_CHIP : 0);
}
