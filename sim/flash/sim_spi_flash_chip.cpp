// The serial flash chip's command set: reads, JEDEC and legacy IDs, the
// status register (bit 0 busy, bit 1 write enabled, block protection in bits
// 2-5 and 7), write enable and disable, page program (an address wraps
// inside its 256-byte page, as on a real part), word program with
// auto-increment (0xAD, 0xAF), sector, block and chip erase. Programs and
// erases need the write-enable latch and no block protection; while the
// chip is busy it answers only status reads.
#include "sim_fw_flash_faults.h"
#include "sim_spi_flash_i.h"

namespace {
const uint32_t kPageSize = 256;
const uint32_t kSectorSize = 0x1000;

uint32_t Address(const std::vector<uint8_t> &bytes)
{
    return static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool Busy(const SimFlashChip *chip) { return chip->busyForever || chip->busyLeft > 0; }

// A chip whose power a fault cut answers nothing (its output line stays
// pulled up) and takes no command.
bool PowerCut(SimDevice *device, const SimFlashChip *chip)
{
    return chip->layout.countedFaults && SimFwFlashPowerIsCut(device);
}

// How a counted program or erase goes (always runs on a chip outside the
// flash roads' fault switches).
SimFwFlashFault WriteFault(SimDevice *device, const SimFlashChip *chip)
{
    return chip->layout.countedFaults ? SimFwFlashWrite(device) : SimFwFlashFault::None;
}

// A counted program that write_corrupt names lands damaged (SimFwFlashDamage).
void Damage(SimDevice *device, const SimFlashChip *chip, uint8_t *bytes, uint32_t length)
{
    if (chip->layout.countedFaults && SimFwFlashWriteCorrupted(device)) {
        SimFwFlashDamage(bytes, length);
    }
}

SimFwFlashFault EraseFault(SimDevice *device, const SimFlashChip *chip)
{
    return chip->layout.countedFaults ? SimFwFlashErase(device) : SimFwFlashFault::None;
}

// Bytes an erase opcode clears (0: not an erase; ~0: the whole chip).
uint32_t EraseSize(uint8_t opcode)
{
    switch (opcode) {
    case 0x20:
    case 0xD7:
        return 0x1000;
    case 0x52:
        return 0x8000;
    case 0xD8:
        return 0x10000;
    case 0xDB:
        return 0x100;
    case 0xC7:
    case 0x60:
    case 0x62:
        return ~0u;
    default:
        return 0;
    }
}

// Finishes a program or erase: the busy time starts; false when the chip
// never finishes it (nothing changes then).
bool Finish(SimDevice *device, SimFlashChip *chip)
{
    chip->writeEnabled = false;
    return SimFlashStartBusy(device, "flash_busy", &chip->busyLeft, &chip->busyForever);
}

void PageProgram(SimDevice *device, SimFlashChip *chip, const std::vector<uint8_t> &bytes)
{
    uint32_t address = Address(bytes);
    uint32_t page = address & ~(kPageSize - 1);
    // Columns the host sent no byte for hold 0xFF, which programs nothing,
    // so the whole page goes to the flash in one step (a byte sent twice
    // keeps its last value, as the page buffer of a real part does).
    std::vector<uint8_t> buffer(kPageSize, 0xFF);
    for (size_t i = 4; i < bytes.size(); i++) {
        uint32_t column = (address + static_cast<uint32_t>(i - 4)) & (kPageSize - 1);
        buffer[column] = bytes[i];
    }
    if (!Finish(device, chip) || WriteFault(device, chip) == SimFwFlashFault::Refuse) {
        return;
    }
    Damage(device, chip, buffer.data(), kPageSize);
    SimFlashProgramBytes(device, page, buffer.data(), kPageSize);
}

void WordProgram(SimDevice *device, SimFlashChip *chip, const std::vector<uint8_t> &bytes)
{
    size_t data = chip->autoIncrement ? 1 : 4;
    if (bytes.size() < data + 2 || (!chip->autoIncrement && !chip->writeEnabled)) {
        return;
    }
    if (!chip->autoIncrement) {
        chip->autoIncrement = true;
        chip->autoAddress = Address(bytes) & ~1u;
    }
    if (SimHostFault(device->adapter->name, "flash_busy") != "always" &&
        WriteFault(device, chip) != SimFwFlashFault::Refuse) {
        uint8_t word[2] = {bytes[data], bytes[data + 1]};
        Damage(device, chip, word, sizeof word);
        SimFlashProgramBytes(device, chip->autoAddress, word, sizeof word);
    }
    chip->autoAddress += 2;
}

void Erase(SimDevice *device, SimFlashChip *chip, const std::vector<uint8_t> &bytes, uint32_t size)
{
    if (size != ~0u && bytes.size() < 4) {
        return;
    }
    if (!Finish(device, chip)) {
        return;
    }
    const uint32_t start = size == ~0u ? 0 : Address(bytes) & ~(size - 1);
    const uint32_t length = size == ~0u ? chip->layout.size : size;
    switch (EraseFault(device, chip)) {
    case SimFwFlashFault::Refuse:
        return;
    case SimFwFlashFault::PowerCut:
        SimFlashEraseRange(device, start, SimFwFlashHalfErased(length, kSectorSize));
        return;
    case SimFwFlashFault::None:
        SimFlashEraseRange(device, start, length);
        return;
    }
}

uint8_t StatusByte(const SimFlashChip *chip)
{
    return static_cast<uint8_t>((Busy(chip) ? 1 : 0) | (chip->writeEnabled ? 2 : 0) | chip->protection);
}

uint8_t IdByte(uint32_t id, uint32_t index) { return static_cast<uint8_t>(index % 2 == 0 ? id >> 8 : id); }
} // namespace

uint8_t SimFlashChipResponse(SimDevice *device, SimFlashChip *chip)
{
    const std::vector<uint8_t> &bytes = chip->bytes;
    uint32_t period = static_cast<uint32_t>(bytes.size());
    if (period == 0) {
        return 0xFF;
    }
    if (PowerCut(device, chip)) {
        return 0xFF;
    }
    uint8_t opcode = bytes[0];
    if (opcode == 0x05) {
        uint8_t status = StatusByte(chip);
        if (chip->busyLeft > 0) {
            chip->busyLeft--;
        }
        return status;
    }
    if (Busy(chip)) {
        return 0xFF;
    }
    const SimAdapter &adapter = *device->adapter;
    switch (opcode) {
    case 0x9F:
        return adapter.flashJedec != 0 && period <= 3
                   ? static_cast<uint8_t>(adapter.flashJedec >> (8 * (3 - period)))
                   : 0xFF;
    case 0x90:
    case 0xAB:
        return adapter.flashLegacyId != 0 && period >= 4 ? IdByte(adapter.flashLegacyId, period - 4) : 0xFF;
    case 0x15:
        return adapter.flashLegacyId != 0 ? IdByte(adapter.flashLegacyId, period - 1) : 0xFF;
    case 0x03:
    case 0x0B: {
        uint32_t first = opcode == 0x03 ? 4 : 5;
        uint8_t value = 0xFF;
        if (period >= first) {
            SimFlashReadBytes(device, Address(bytes) + (period - first), &value, 1);
        }
        return value;
    }
    default:
        return 0xFF;
    }
}

void SimFlashChipEnd(SimDevice *device, SimFlashChip *chip)
{
    const std::vector<uint8_t> &bytes = chip->bytes;
    if (Busy(chip) || PowerCut(device, chip)) {
        return;
    }
    uint8_t opcode = bytes[0];
    bool writable = chip->writeEnabled && chip->protection == 0;
    switch (opcode) {
    case 0x06:
        chip->writeEnabled = true;
        return;
    case 0x04:
        chip->writeEnabled = false;
        if (chip->autoIncrement) {
            chip->autoIncrement = false;
            SimFlashStartBusy(device, "flash_busy", &chip->busyLeft, &chip->busyForever);
        }
        return;
    case 0x50:
        chip->statusWriteEnabled = true;
        return;
    case 0x01:
        if (bytes.size() >= 2 && (chip->writeEnabled || chip->statusWriteEnabled)) {
            chip->protection = bytes[1] & 0xBC;
            chip->writeEnabled = false;
            chip->statusWriteEnabled = false;
        }
        return;
    case 0x02:
        if (writable && bytes.size() >= 5) {
            PageProgram(device, chip, bytes);
        }
        return;
    case 0xAD:
    case 0xAF:
        if (chip->protection == 0) {
            WordProgram(device, chip, bytes);
        }
        return;
    default:
        break;
    }
    uint32_t size = EraseSize(opcode);
    if (size != 0 && writable) {
        Erase(device, chip, bytes, size);
    }
}

uint8_t SimFlashStatusRegister(SimDevice *device)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    return chip == nullptr ? 0xFF : StatusByte(chip);
}
