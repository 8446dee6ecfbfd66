// The parallel JEDEC flash model and the mapped window in front of it.
// Commands are byte writes: 0xAA at 0x5555, 0x55 at 0x2AAA, then the command
// at 0x5555: 0x90 identification (byte 0 manufacturer, byte 1 device), 0xF0
// back to reading, 0xA0 program (one byte, or a page for the page parts until
// the next read), 0x80 then 0x10 chip erase. Programming only clears bits;
// every operation completes at once, so bit 6 never toggles. Other writes
// are ignored, as a part ignores a cycle it does not recognise.
#include "sim_flash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "kepbytes.h"
#include "sim_adapter_at.h"
#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_host.h"

namespace {

constexpr uint32_t kCycle1 = 0x5555;
constexpr uint32_t kCycle2 = 0x2AAA;

enum class Mode { Read, Identify, ProgramOne, ProgramPage };

} // namespace

// The part of one adapter: its ID, its contents (written through to
// flash.bin) and the command cycles seen so far.
struct SimParallelFlash {
    std::string contentsPath;
    uint16_t id = 0;
    std::string contents;
    uint32_t unlock = 0;  // unlock cycles seen (0-2)
    bool eraseArmed = false;
    Mode mode = Mode::Read;
};

namespace {
using Chip = SimParallelFlash;

std::string StateFile(const std::string &adapter, const char *name)
{
    return SimHostFile("state/" + adapter + "/" + name);
}

const SimAdapter *FindAdapter(const std::string &name)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.name == name) {
            return &adapter;
        }
    }
    return nullptr;
}

bool PageProgrammed(uint16_t id) { return id == 0x1F35 || id == 0x1FBA || id == 0x1FDC || id == 0xBF3D; }

// The chip of an adapter, loaded from the host on first use into the
// device's state; null when the adapter has no flash part.
Chip *ChipOf(const SimAdapter &adapter)
{
    SimDeviceState *state = SimDeviceOf(adapter)->state;
    Chip *&slot = state->parallelFlash;
    if (slot != nullptr || state->noParallelFlash) {
        return slot;
    }
    std::string part;
    std::string contents;
    if (!SimReadFile(StateFile(adapter.name, "flash_part.txt"), &part) ||
        !SimReadFile(StateFile(adapter.name, "flash.bin"), &contents)) {
        // Register methods ask on every access: look once per process.
        state->noParallelFlash = true;
        return nullptr;
    }
    slot = new Chip();
    slot->contentsPath = StateFile(adapter.name, "flash.bin");
    slot->id = static_cast<uint16_t>(std::strtoul(part.c_str(), nullptr, 0));
    slot->contents = contents;
    return slot;
}

// Writes one changed byte through to the host, without following links.
void Persist(const Chip &chip, uint32_t offset)
{
    int fd = open(chip.contentsPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ssize_t written = pwrite(fd, &chip.contents[offset], 1, static_cast<off_t>(offset));
    (void)written;
    close(fd);
}

void PersistAll(const Chip &chip) { (void)SimWriteFile(chip.contentsPath, chip.contents); }

uint8_t ReadByte(Chip &chip, uint32_t offset)
{
    if (chip.mode == Mode::ProgramPage) {
        chip.mode = Mode::Read;
    }
    if (chip.mode == Mode::Identify && offset < 2) {
        return offset == 0 ? static_cast<uint8_t>(chip.id >> 8) : static_cast<uint8_t>(chip.id);
    }
    return offset < chip.contents.size() ? static_cast<uint8_t>(chip.contents[offset]) : 0xFF;
}

void Program(Chip &chip, uint32_t offset, uint8_t value)
{
    if (offset >= chip.contents.size()) {
        return;
    }
    chip.contents[offset] = static_cast<char>(static_cast<uint8_t>(chip.contents[offset]) & value);
    Persist(chip, offset);
}

void Execute(Chip &chip, uint8_t command)
{
    switch (command) {
    case 0x90:
        chip.mode = Mode::Identify;
        break;
    case 0xF0:
        chip.mode = Mode::Read;
        break;
    case 0xA0:
        chip.mode = PageProgrammed(chip.id) ? Mode::ProgramPage : Mode::ProgramOne;
        break;
    case 0x80:
        chip.eraseArmed = true;
        return;
    case 0x10:
        if (chip.eraseArmed) {
            chip.contents.assign(chip.contents.size(), '\xFF');
            PersistAll(chip);
            chip.mode = Mode::Read;
        }
        break;
    default:
        break;
    }
    chip.eraseArmed = false;
}

void WriteByte(Chip &chip, uint32_t offset, uint8_t value)
{
    if (chip.mode == Mode::ProgramOne || chip.mode == Mode::ProgramPage) {
        // A page is loaded until the next read.
        Program(chip, offset, value);
        if (chip.mode == Mode::ProgramOne) {
            chip.mode = Mode::Read;
        }
        return;
    }
    if (value == 0xF0) {
        chip.mode = Mode::Read;
        chip.unlock = 0;
        return;
    }
    if (chip.unlock == 0 && offset == kCycle1 && value == 0xAA) {
        chip.unlock = 1;
    } else if (chip.unlock == 1 && offset == kCycle2 && value == 0x55) {
        chip.unlock = 2;
    } else if (chip.unlock == 2 && offset == kCycle1) {
        chip.unlock = 0;
        Execute(chip, value);
    } else {
        chip.unlock = 0;
    }
}

// The adapter whose flash window holds the address, for the device pointer
// the driver handed out (bus << 8 | device/function byte).
const SimAdapter *WindowAdapter(uint64_t devicePointer, uint64_t address, uint32_t *offset)
{
    const SimAdapter *adapter =
        SimAdapterAt(static_cast<uint8_t>(devicePointer >> 8), static_cast<uint8_t>(devicePointer));
    if (adapter == nullptr) {
        return nullptr;
    }
    Chip *chip = ChipOf(*adapter);
    const uint64_t base = adapter->bar0 + SIM_FLASH_WINDOW_OFFSET;
    if (chip == nullptr || address < base || address >= base + chip->contents.size()) {
        return nullptr;
    }
    *offset = static_cast<uint32_t>(address - base);
    return adapter;
}

} // namespace

bool SimFlashAttachParallel(const std::string &adapter, uint16_t flashId, uint32_t size)
{
    const SimAdapter *found = FindAdapter(adapter);
    if (found == nullptr) {
        return false;
    }
    if (ChipOf(*found) != nullptr) {
        return true;
    }
    char part[16];
    std::snprintf(part, sizeof(part), "0x%04X\n", flashId);
    SimDeviceOf(*found)->state->noParallelFlash = false;
    return SimWriteFile(StateFile(adapter, "flash.bin"), std::string(size, '\xFF')) &&
           SimWriteFile(StateFile(adapter, "flash_part.txt"), part);
}

std::string SimFlashContents(const std::string &adapter)
{
    const SimAdapter *found = FindAdapter(adapter);
    Chip *chip = found != nullptr ? ChipOf(*found) : nullptr;
    return chip != nullptr ? chip->contents : std::string();
}

bool SimFlashSetContents(const std::string &adapter, const std::string &contents)
{
    const SimAdapter *found = FindAdapter(adapter);
    Chip *chip = found != nullptr ? ChipOf(*found) : nullptr;
    if (chip == nullptr || contents.size() != chip->contents.size()) {
        return false;
    }
    chip->contents = contents;
    PersistAll(*chip);
    return true;
}

void SimFlashReset(void)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        SimParallelFlash *&slot = SimDeviceOf(adapter)->state->parallelFlash;
        SimParallelFlashRelease(slot);
        slot = nullptr;
        SimDeviceOf(adapter)->state->noParallelFlash = false;
    }
}

void SimParallelFlashRelease(SimParallelFlash *flash) { delete flash; }

bool SimFlashServeRegisterMethod(uint64_t method, uint8_t *record)
{
    const bool read = method >= 13 && method <= 15;
    const bool write = method >= 19 && method <= 21;
    if (!read && !write) {
        return false;
    }
    const uint32_t width = read ? (1u << (method - 13)) : (1u << (method - 19));
    const uint64_t address = KepGetLe64(record + 24);
    const uint64_t devicePointer = KepGetLe64(record + (read ? 32 : 40));
    uint32_t offset = 0;
    const SimAdapter *adapter = WindowAdapter(devicePointer, address, &offset);
    if (adapter == nullptr) {
        return false;
    }
    Chip &chip = *ChipOf(*adapter);
    if (read) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; i++) {
            value |= static_cast<uint32_t>(ReadByte(chip, offset + i)) << (8 * i);
        }
        KepPutLe32(record + 16, value);
        return true;
    }
    const uint32_t value = width == 1 ? record[32] : (width == 2 ? KepGetLe16(record + 32) : KepGetLe32(record + 32));
    if (width == 1) {
        WriteByte(chip, offset, static_cast<uint8_t>(value));
    } else if (chip.mode == Mode::ProgramOne || chip.mode == Mode::ProgramPage) {
        for (uint32_t i = 0; i < width; i++) {
            Program(chip, offset + i, static_cast<uint8_t>(value >> (8 * i)));
        }
        if (chip.mode == Mode::ProgramOne) {
            chip.mode = Mode::Read;
        }
    }
    record[16] = 1;
    return true;
}
