// The flash-software (FLSW) controller of 1-gigabit adapters: a control
// register taking an opcode in bits 27-24 (0 read, 1 write, 2 erase the 4 KiB
// sector of the address, 3 erase the device) and a 24-bit byte address, a
// burst-count register and a data register through which the burst's
// dwords flow (lowest flash byte in bits 7-0). The control register reads
// back bit 28 when the command was accepted, bit 29 while the controller
// works and bit 30 when it is done. Faults: flsw_reject (commands are not
// accepted) and flsw_busy (each command and data access keeps the
// controller working for that many reads of the control register, or for
// ever, leaving the flash unchanged); nvm_update_stuck = yes keeps it
// working for ever the same way (the flash update never reports done).
#include "sim_spi_flash_i.h"

namespace {
const uint32_t kAccepted = 1u << 28;
const uint32_t kWorking = 1u << 29;
const uint32_t kDone = 1u << 30;
const uint32_t kSectorSize = 0x1000;

bool StartWork(SimDevice *device, SimFlashChip *chip)
{
    if (SimHostFault(device->adapter->name, "nvm_update_stuck") == "yes") {
        chip->flswBusyForever = true;
        return false;
    }
    return SimFlashStartBusy(device, "flsw_busy", &chip->flswBusyLeft, &chip->flswBusyForever);
}

uint32_t ControlValue(SimFlashChip *chip)
{
    uint32_t value = (chip->flswControl & 0x0FFFFFFFu) | (chip->flswAccepted ? kAccepted : 0);
    if (chip->flswBusyForever || chip->flswBusyLeft > 0) {
        if (chip->flswBusyLeft > 0) {
            chip->flswBusyLeft--;
        }
        return value | kWorking;
    }
    return value | kDone;
}

void Command(SimDevice *device, SimFlashChip *chip, uint32_t value)
{
    chip->flswControl = value & 0x0FFFFFFFu;
    chip->flswAccepted = SimHostFault(device->adapter->name, "flsw_reject") != "yes";
    if (!chip->flswAccepted) {
        return;
    }
    uint32_t opcode = (value >> 24) & 0xF;
    uint32_t address = value & 0xFFFFFFu;
    chip->flswOpcode = opcode;
    chip->flswAddress = address;
    chip->flswLeft = opcode <= 1 ? chip->flswCount : 0;
    bool finishes = StartWork(device, chip);
    if (!finishes) {
        return;
    }
    if (opcode == 2) {
        SimFlashEraseRange(device, address & ~(kSectorSize - 1), kSectorSize);
    } else if (opcode == 3) {
        SimFlashEraseRange(device, 0, chip->layout.size);
    }
}

uint32_t ReadData(SimDevice *device, SimFlashChip *chip)
{
    if (chip->flswOpcode != 0 || chip->flswLeft == 0) {
        return chip->flswReadData;
    }
    uint8_t bytes[4];
    SimFlashReadBytes(device, chip->flswAddress, bytes, 4);
    chip->flswReadData = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    chip->flswAddress += 4;
    chip->flswLeft -= chip->flswLeft < 4 ? chip->flswLeft : 4;
    StartWork(device, chip);
    return chip->flswReadData;
}

void WriteData(SimDevice *device, SimFlashChip *chip, uint32_t value)
{
    if (chip->flswOpcode != 1 || chip->flswLeft == 0) {
        return;
    }
    uint32_t count = chip->flswLeft < 4 ? chip->flswLeft : 4;
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    if (StartWork(device, chip)) {
        SimFlashProgramBytes(device, chip->flswAddress, bytes, count);
    }
    chip->flswAddress += 4;
    chip->flswLeft -= count;
}
} // namespace

bool SimFlswRead(SimDevice *device, SimFlashChip *chip, uint32_t offset, uint32_t *value)
{
    switch (offset) {
    case SIM_FLSW_CONTROL:
        *value = ControlValue(chip);
        return true;
    case SIM_FLSW_DATA:
        *value = ReadData(device, chip);
        return true;
    case SIM_FLSW_COUNT:
        *value = chip->flswCount;
        return true;
    default:
        return false;
    }
}

bool SimFlswWrite(SimDevice *device, SimFlashChip *chip, uint32_t offset, uint32_t value)
{
    switch (offset) {
    case SIM_FLSW_CONTROL:
        Command(device, chip, value);
        return true;
    case SIM_FLSW_DATA:
        WriteData(device, chip, value);
        return true;
    case SIM_FLSW_COUNT:
        chip->flswCount = value;
        return true;
    default:
        return false;
    }
}
