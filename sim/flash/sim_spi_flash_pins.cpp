// The flash models' register file: the bit-banged pin register in front of
// the serial chip (SPI mode 0: the chip samples its input on the rising
// clock edge and moves its output on the falling one) and the dispatch to
// the flash-software controller. The flash bytes live in the NVM image.
#include <algorithm>
#include <cstdlib>

#include "sim_device_state.h"
#include "sim_family.h"
#include "sim_spi_flash_i.h"

namespace {
// Upper bound on the entries in a chip's transaction log. Once it is reached, later transactions
// still take effect but leave no entry until SimFlashClearTransactions empties the log.
const size_t kTransactionLogLimit = 200000;

// Starts a transaction with no bits or bytes left over from the last one. The output stays high
// until the first falling edge puts a response bit on it.
void Select(SimFlashChip *chip)
{
    chip->selected = true;
    chip->edges = 0;
    chip->shift = 0;
    chip->bytes.clear();
    chip->dataOut = true;
}

void Deselect(SimDevice *device, SimFlashChip *chip)
{
    chip->selected = false;
    chip->dataOut = true;
    // A select pulse with fewer than eight rising edges has no whole byte, so it is neither logged
    // nor run as a command. Leftover bits of an unfinished byte are dropped in the same way.
    if (chip->bytes.empty()) {
        return;
    }
    // Only the first four bytes are kept, so a long transfer costs the log no more than a short
    // one.
    if (chip->transactions.size() < kTransactionLogLimit) {
        chip->transactions.emplace_back(chip->bytes.begin(),
                                        chip->bytes.begin() + std::min<size_t>(chip->bytes.size(), 4));
    }
    // Ending the transaction needs chip->bytes intact; they are cleared by the next Select, not
    // here.
    SimFlashChipEnd(device, chip);
}

void RisingEdge(SimFlashChip *chip, bool dataIn)
{
    // Bits arrive most significant first: 1,0,0,1,1,1,1,1 gives 0x9F, which the eighth edge
    // appends to bytes.
    chip->shift = static_cast<uint8_t>((chip->shift << 1) | (dataIn ? 1 : 0));
    chip->edges++;
    if (chip->edges % 8 == 0) {
        chip->bytes.push_back(chip->shift);
        chip->shift = 0;
    }
}

void FallingEdge(SimDevice *device, SimFlashChip *chip)
{
    // At a byte boundary the response is fetched anew, after the rising edge has stored the last
    // host byte, so the answer can depend on it. With the clock high at selection, the first
    // falling edge gets here with no bytes yet.
    if (chip->edges % 8 == 0) {
        chip->response = SimFlashChipResponse(device, chip);
    }
    // Edge count picks the bit, highest first: for response 0xA5, edges 8 gives bit 7 (1), edges 9
    // gives bit 6 (0), edges 10 gives bit 5 (1).
    chip->dataOut = ((chip->response >> (7 - chip->edges % 8)) & 1) != 0;
}

void WritePins(SimDevice *device, SimFlashChip *chip, uint32_t value)
{
    // Chip select is active low: a cleared select bit means selected.
    SimFlashChipDrive(device, chip, (value & SIM_FLASH_PIN_SELECT) == 0, (value & SIM_FLASH_PIN_CLOCK) != 0,
                      (value & SIM_FLASH_PIN_DATA_IN) != 0);
    chip->latch = value;
}
uint32_t ReadPins(SimDevice *device, SimFlashChip *chip)
{
    // A read before any write starts from the stored register, with the select bit forced high to
    // match a chip that begins deselected. This happens once, so it can't overwrite what the host
    // wrote.
    if (!chip->latchLoaded) {
        chip->latch = SimDeviceStoredRegister(device, chip->layout.pinRegister) | SIM_FLASH_PIN_SELECT;
        chip->latchLoaded = true;
    }
    // The host's own bits read back as written. Data out shows the chip's line, and grant follows
    // request at once, so a host waiting for the grant sees it on its next read.
    uint32_t pins = chip->latch & ~(SIM_FLASH_PIN_DATA_OUT | SIM_FLASH_PIN_GRANT);
    pins |= chip->dataOut ? SIM_FLASH_PIN_DATA_OUT : 0;
    pins |= (chip->latch & SIM_FLASH_PIN_REQUEST) != 0 ? SIM_FLASH_PIN_GRANT : 0;
    return pins;
}

bool InWindow(const SimFlashLayout &layout, uint32_t offset)
{
    // Subtracting after the lower-bound check avoids the overflow that windowOffset + size could
    // have near the top of the 32-bit range. A zero windowOffset means no window.
    return layout.windowOffset != 0 && offset >= layout.windowOffset && offset - layout.windowOffset < layout.size;
}
} // namespace

void SimFlashChipDrive(SimDevice *device, SimFlashChip *chip, bool select, bool clock, bool dataIn)
{
    // Selection is settled before the clock, so a call that changes both counts its edge in the
    // new transaction when selecting, and drops it when deselecting.
    if (select && !chip->selected) {
        Select(chip);
    } else if (!select && chip->selected) {
        Deselect(device, chip);
    }
    if (chip->selected && clock != chip->clock) {
        if (clock) {
            RisingEdge(chip, dataIn);
        } else {
            FallingEdge(device, chip);
        }
    }
    // The level is tracked while deselected too; otherwise the first drive after a selection could
    // see an edge that happened earlier.
    chip->clock = clock;
}

bool SimFlashLayoutOf(const SimAdapter &adapter, SimFlashLayout *layout)
{
    const auto familyLayout = SimFamilyEntry(adapter.family, &SimFamilyModel::flashLayout);
    return familyLayout != nullptr && familyLayout(adapter, layout);
}

bool SimFlashChipNamed(const SimAdapter &adapter) { return adapter.flashJedec != 0 || adapter.flashLegacyId != 0; }

bool SimFlashLayoutFrom(const SimAdapter &adapter, uint32_t base, SimFlashLayout *layout)
{
    layout->base = base;
    // Rejecting this case first keeps the subtraction below from wrapping and the size above zero.
    // With base 0x1000 and nvmSize 0x9000 the size is 0x8000.
    if (adapter.nvmSize <= layout->base) {
        return false;
    }
    layout->size = adapter.nvmSize - layout->base;
    return true;
}

namespace {
// The chip of a device's first flash access, or none for a device without
// one; out of line so that the lookup of every later access stays small.
[[gnu::noinline]] SimFlashChip *MakeFlashChip(SimDevice *device)
{
    SimFlashLayout layout;
    if (device->state->noSerialFlash) {
        return nullptr;
    }
    if (!SimFlashLayoutOf(*device->adapter, &layout)) {
        // Every register access asks: the adapter's layout stays what it
        // is for the device's life, so look once.
        device->state->noSerialFlash = true;
        return nullptr;
    }
    SimFlashChip *chip = new SimFlashChip();
    chip->layout = layout;
    // Stored in the device state, so later calls to SimFlashChipOf return this same chip with its
    // protocol state.
    device->state->serialFlash = chip;
    return chip;
}
} // namespace

SimFlashChip *SimFlashChipOf(SimDevice *device)
{
    SimFlashChip *chip = device->state->serialFlash;
    return chip != nullptr ? chip : MakeFlashChip(device);
}

void SimFlashChipRelease(SimFlashChip *chip) { delete chip; }

void SimFlashReadBytes(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length)
{
    // The device must have a flash: the chip is used here without a null check, as in the program
    // and erase functions below.
    const SimFlashLayout &layout = SimFlashChipOf(device)->layout;
    // Filling first leaves 0xFF in whatever part lies past the end. In a flash of 0x8000 bytes,
    // four bytes from 0x7FFE give two real bytes and two of 0xFF.
    std::fill(data, data + length, 0xFF);
    if (offset < layout.size) {
        uint32_t inside = std::min(length, layout.size - offset);
        SimDeviceReadNvm(device, layout.base + offset, data, inside);
    }
}

void SimFlashProgramBytes(SimDevice *device, uint32_t offset, const uint8_t *data, uint32_t length)
{
    const SimFlashLayout &layout = SimFlashChipOf(device)->layout;
    if (offset >= layout.size) {
        return;
    }
    // The range is cut at the end of the flash and doesn't wrap to its start.
    length = std::min(length, layout.size - offset);
    std::vector<uint8_t> old(length);
    SimDeviceReadNvm(device, layout.base + offset, old.data(), length);
    for (uint32_t i = 0; i < length; i++) {
        // The AND keeps cleared bits cleared: programming 0x3C over 0xF0 leaves 0x30. Only an
        // erase brings ones back.
        old[i] &= data[i];
    }
    SimDeviceWriteNvm(device, layout.base + offset, old.data(), length);
}

void SimFlashEraseRange(SimDevice *device, uint32_t offset, uint32_t length)
{
    const SimFlashLayout &layout = SimFlashChipOf(device)->layout;
    if (offset >= layout.size) {
        return;
    }
    // Blanks just the given range, with no rounding to a sector, so the caller chooses the offset
    // and length of the erase unit.
    length = std::min(length, layout.size - offset);
    std::vector<uint8_t> blank(length, 0xFF);
    SimDeviceWriteNvm(device, layout.base + offset, blank.data(), length);
}

bool SimFlashStartBusy(SimDevice *device, const char *fault, uint64_t *left, bool *forever)
{
    // An empty value means no busy time and "always" means it never ends. Anything else is parsed
    // with base 0, so "0x10" is 16 and "010" is 8, while text that isn't a number gives 0.
    std::string value = SimHostFault(device->adapter->name, fault);
    *forever = value == "always";
    *left = value.empty() || *forever ? 0 : std::strtoull(value.c_str(), nullptr, 0);
    return !*forever;
}

namespace {
// Whether the flash answers any register of the device: its pin register,
// a window onto its bytes or the flash-software controller. A chip the
// family drives from its own registers answers none (on every access).
inline bool AnswersRegisters(const SimFlashLayout &layout)
{
    return (layout.pinRegister != 0 && !layout.familyPins) || layout.windowOffset != 0 || layout.flashSoftware;
}

[[gnu::noinline]] bool ReadChipRegister(SimDevice *device, SimFlashChip *chip, uint32_t offset, uint32_t *value)
{
    if (chip->layout.pinRegister != 0 && offset == chip->layout.pinRegister && !chip->layout.familyPins) {
        *value = ReadPins(device, chip);
        return true;
    }
    if (InWindow(chip->layout, offset)) {
        // The register value is little-endian: flash bytes 12 34 56 78 read as 0x78563412. The
        // offset need not be aligned, and bytes past the end come back as 0xFF.
        uint8_t bytes[4];
        SimFlashReadBytes(device, offset - chip->layout.windowOffset, bytes, 4);
        *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        return true;
    }
    return chip->layout.flashSoftware && SimFlswRead(device, chip, offset, value);
}

[[gnu::noinline]] bool WriteChipRegister(SimDevice *device, SimFlashChip *chip, uint32_t offset, uint32_t value)
{
    if (chip->layout.pinRegister != 0 && offset == chip->layout.pinRegister && !chip->layout.familyPins) {
        // Set before the write so that a later ReadPins keeps this latch instead of loading the
        // stored register over it.
        chip->latchLoaded = true;
        WritePins(device, chip, value);
        return true;
    }
    if (InWindow(chip->layout, offset)) {
        uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        // A window write programs the bytes directly, without a serial transaction, so it can only
        // clear bits and adds nothing to the log.
        SimFlashProgramBytes(device, offset - chip->layout.windowOffset, bytes, 4);
        return true;
    }
    return chip->layout.flashSoftware && SimFlswWrite(device, chip, offset, value);
}
} // namespace

// False means the flash doesn't claim this offset, and value is then not set by the pin or window
// paths. The cheap layout test comes before the out-of-line call.
bool SimFlashReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    return chip != nullptr && AnswersRegisters(chip->layout) && ReadChipRegister(device, chip, offset, value);
}

bool SimFlashWriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    return chip != nullptr && AnswersRegisters(chip->layout) && WriteChipRegister(device, chip, offset, value);
}

// Serves only chips with familyPins, which the register path above refuses, so a chip's pins are
// reached by one route or the other.
bool SimFlashPinsRead(SimDevice *device, uint32_t *pins)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    if (chip == nullptr || !chip->layout.familyPins) {
        return false;
    }
    *pins = ReadPins(device, chip);
    return true;
}

bool SimFlashPinsWrite(SimDevice *device, uint32_t pins)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    if (chip == nullptr || !chip->layout.familyPins) {
        return false;
    }
    chip->latchLoaded = true;
    WritePins(device, chip, pins);
    return true;
}

// Returns a copy, so later traffic or a clear doesn't change the caller's list. The transaction in
// progress is missing until its deselect.
std::vector<std::vector<uint8_t>> SimFlashTransactions(SimDevice *device)
{
    SimFlashChip *chip = SimFlashChipOf(device);
    return chip == nullptr ? std::vector<std::vector<uint8_t>>() : chip->transactions;
}

void SimFlashClearTransactions(SimDevice *device)
{
    // Only finished entries go; a transaction in progress keeps its bytes and is logged when it
    // ends.
    if (SimFlashChip *chip = SimFlashChipOf(device)) {
        chip->transactions.clear();
    }
}
