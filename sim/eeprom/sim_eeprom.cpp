// The serial EEPROM models: the word store, the SPI and Microwire parts
// behind their pins and the one-word register engine.
#include "sim_eeprom.h"

#include <cstddef>
#include <utility>

namespace {
bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// ---- SPI ------------------------------------------------------------------------------
uint32_t SpiByteCount(const SimEeprom &part) { return SimEepromWordCount(part.store) * 2; }

uint8_t SpiStatus(const SimEeprom &part, uint64_t now)
{
    uint8_t status = 0;
    if (SimEepromBusy(part, now)) {
        status |= SIM_EEPROM_SPI_STATUS_BUSY;
    }
    if (part.writeEnabled) {
        status |= SIM_EEPROM_SPI_STATUS_WEL;
    }
    return status;
}

// The opcode byte is in: decide what the rest of the transaction is.
void SpiOpcode(SimEeprom *part, uint64_t now)
{
    const uint8_t opcode = static_cast<uint8_t>(part->shift);
    const bool narrow = part->params.addressBits == 8;
    const uint8_t base = narrow ? static_cast<uint8_t>(opcode & ~SIM_EEPROM_SPI_A8) : opcode;
    part->opcode = opcode;
    part->address = narrow && (opcode & SIM_EEPROM_SPI_A8) != 0 ? 0x100u : 0;
    const bool busy = SimEepromBusy(*part, now);
    if (opcode == SIM_EEPROM_SPI_RDSR) {
        part->phase = SIM_EEPROM_PHASE_STATUS;
    } else if (busy) {
        // A part that is programming answers only its status register.
        if (base == SIM_EEPROM_SPI_WRITE) {
            part->refusedWrites++;
        }
        part->phase = SIM_EEPROM_PHASE_DONE;
    } else if (opcode == SIM_EEPROM_SPI_WREN) {
        part->writeEnabled = true;
        part->phase = SIM_EEPROM_PHASE_DONE;
    } else if (base == SIM_EEPROM_SPI_READ) {
        part->phase = SIM_EEPROM_PHASE_ADDRESS;
    } else if (base == SIM_EEPROM_SPI_WRITE) {
        if (!part->writeEnabled) {
            part->refusedWrites++;
            part->phase = SIM_EEPROM_PHASE_DONE;
        } else {
            part->phase = SIM_EEPROM_PHASE_ADDRESS;
        }
    } else {
        part->phase = SIM_EEPROM_PHASE_DONE; // an opcode these parts do not have
    }
    part->bits = 0;
    part->shift = 0;
    part->outBits = 0;
}

void SpiRisingEdge(SimEeprom *part, bool dataIn, uint64_t now)
{
    switch (part->phase) {
    case SIM_EEPROM_PHASE_COMMAND:
        part->shift = (part->shift << 1) | (dataIn ? 1u : 0u);
        if (++part->bits == 8) {
            SpiOpcode(part, now);
        }
        break;
    case SIM_EEPROM_PHASE_ADDRESS:
        part->shift = (part->shift << 1) | (dataIn ? 1u : 0u);
        if (++part->bits == part->params.addressBits) {
            part->address = (part->address | part->shift) % SpiByteCount(*part);
            part->bits = 0;
            part->shift = 0;
            if ((part->opcode & ~SIM_EEPROM_SPI_A8) == SIM_EEPROM_SPI_READ) {
                part->phase = SIM_EEPROM_PHASE_READ;
            } else {
                part->phase = SIM_EEPROM_PHASE_WRITE;
                part->pageStart = part->address;
                part->pageData.clear();
            }
        }
        break;
    case SIM_EEPROM_PHASE_WRITE:
        part->shift = (part->shift << 1) | (dataIn ? 1u : 0u);
        if (++part->bits == 8) {
            part->pageData.push_back(static_cast<uint8_t>(part->shift));
            part->bits = 0;
            part->shift = 0;
        }
        break;
    default:
        break; // data going out, or an instruction already complete
    }
}

void SpiFallingEdge(SimEeprom *part, uint64_t now)
{
    if (part->phase != SIM_EEPROM_PHASE_READ && part->phase != SIM_EEPROM_PHASE_STATUS) {
        return;
    }
    if (part->outBits == 0) {
        if (part->phase == SIM_EEPROM_PHASE_READ) {
            part->outValue = SimEepromBytesRead(part->store, part->address);
            part->address = (part->address + 1) % SpiByteCount(*part);
        }
        part->outBits = 8;
    }
    if (part->phase == SIM_EEPROM_PHASE_STATUS) {
        part->outValue = SpiStatus(*part, now); // each bit shows the status of its moment
    }
    part->outBits--;
    part->dataOut = ((part->outValue >> part->outBits) & 1u) != 0;
}

// Chip select went high: a page write collected while enabled is programmed,
// its bytes wrapping inside their page, and the write-enable latch drops.
void SpiDeselect(SimEeprom *part, uint64_t now)
{
    if (part->phase != SIM_EEPROM_PHASE_WRITE || part->pageData.empty()) {
        return;
    }
    const SimEepromPageWrite fate =
        part->pageGate != nullptr ? part->pageGate(part->pageGateContext) : SIM_EEPROM_PAGE_LANDS;
    if (fate == SIM_EEPROM_PAGE_DROPPED) {
        part->writeEnabled = false;
        part->pageData.clear();
        return;
    }
    const uint32_t page = part->params.pageBytes;
    const uint32_t pageBase = part->pageStart - part->pageStart % page;
    for (size_t i = 0; i < part->pageData.size(); i++) {
        const uint32_t byte = pageBase + static_cast<uint32_t>((part->pageStart % page + i) % page);
        SimEepromBytesWrite(&part->store, byte, part->pageData[i]);
    }
    part->writeEnabled = false;
    part->busyUntil = now + part->params.writeNanoseconds;
    part->busyStarted = true;
    part->pageData.clear();
    if (fate == SIM_EEPROM_PAGE_LANDS_THEN_SILENT) {
        part->fault = SIM_EEPROM_STUCK_HIGH;
    }
}

// ---- Microwire -----------------------------------------------------------------------
void MicrowireInstruction(SimEeprom *part, uint64_t now)
{
    const uint32_t addressBits = part->params.addressBits;
    const uint32_t instruction = part->shift >> addressBits; // start bit and opcode
    const uint32_t address = part->shift & ((1u << addressBits) - 1);
    part->bits = 0;
    part->shift = 0;
    if (instruction == SIM_EEPROM_MW_READ) {
        part->address = address % SimEepromWordCount(part->store);
        part->outValue = SimEepromWordsRead(part->store, part->address);
        part->outBits = 16;
        part->dataOut = false; // the dummy zero before the data
        part->phase = SIM_EEPROM_PHASE_READ;
    } else if (instruction == SIM_EEPROM_MW_WRITE) {
        if (!part->writeEnabled || SimEepromBusy(*part, now)) {
            part->refusedWrites++;
            part->phase = SIM_EEPROM_PHASE_DONE;
        } else {
            part->address = address % SimEepromWordCount(part->store);
            part->phase = SIM_EEPROM_PHASE_WRITE;
        }
    } else {
        // The extended instructions (start bit, 00) keep their kind in the two
        // highest address bits.
        const uint32_t extended = (instruction << 2) | (address >> (addressBits - 2));
        if (extended == SIM_EEPROM_MW_EWEN) {
            part->writeEnabled = true;
        } else if (extended == SIM_EEPROM_MW_EWDS) {
            part->writeEnabled = false;
        }
        part->phase = SIM_EEPROM_PHASE_DONE;
    }
}

void MicrowireRisingEdge(SimEeprom *part, bool dataIn, uint64_t now)
{
    switch (part->phase) {
    case SIM_EEPROM_PHASE_IDLE:
        if (!dataIn) {
            return; // zeros before the start bit are ignored
        }
        part->phase = SIM_EEPROM_PHASE_COMMAND;
        part->shift = 1;
        part->bits = 1;
        break;
    case SIM_EEPROM_PHASE_COMMAND:
        part->shift = (part->shift << 1) | (dataIn ? 1u : 0u);
        if (++part->bits == 3 + part->params.addressBits) {
            MicrowireInstruction(part, now);
        }
        break;
    case SIM_EEPROM_PHASE_WRITE:
        if (part->bits < 16) {
            part->shift = (part->shift << 1) | (dataIn ? 1u : 0u);
            part->bits++;
        }
        break;
    case SIM_EEPROM_PHASE_READ:
        if (part->outBits == 0) {
            // Sequential read: the next word follows.
            part->address = (part->address + 1) % SimEepromWordCount(part->store);
            part->outValue = SimEepromWordsRead(part->store, part->address);
            part->outBits = 16;
        }
        part->outBits--;
        part->dataOut = ((part->outValue >> part->outBits) & 1u) != 0;
        break;
    default:
        break;
    }
}

// Chip select went low: a complete write starts programming.
void MicrowireDeselect(SimEeprom *part, uint64_t now)
{
    if (part->phase != SIM_EEPROM_PHASE_WRITE || part->bits != 16) {
        return;
    }
    SimEepromWordsWrite(&part->store, part->address, static_cast<uint16_t>(part->shift));
    part->busyUntil = now + part->params.writeNanoseconds;
    part->busyStarted = true;
}

void ResetTransaction(SimEeprom *part)
{
    part->phase = SIM_EEPROM_PHASE_IDLE;
    part->bits = 0;
    part->shift = 0;
    part->outBits = 0;
    part->outValue = 0;
    part->pageData.clear();
}
} // namespace

// ---- Word store -----------------------------------------------------------------------
bool SimEepromWordsInit(SimEepromWords *store, uint32_t wordCount, const std::vector<uint16_t> &contents)
{
    if (store == nullptr || !PowerOfTwo(wordCount)) {
        return false;
    }
    store->words.assign(wordCount, 0xFFFF);
    for (uint32_t i = 0; i < wordCount && i < contents.size(); i++) {
        store->words[i] = contents[i];
    }
    store->writes = 0;
    return true;
}

bool SimEepromWordsAttach(SimEepromWords *store, uint32_t wordCount, const SimEepromBacking *backing, void *context)
{
    if (store == nullptr || backing == nullptr || backing->read == nullptr || backing->write == nullptr ||
        !PowerOfTwo(wordCount)) {
        return false;
    }
    store->words.clear();
    store->writes = 0;
    store->backing = backing;
    store->context = context;
    store->backedCount = wordCount;
    return true;
}

uint32_t SimEepromWordCount(const SimEepromWords &store)
{
    return store.backing != nullptr ? store.backedCount : static_cast<uint32_t>(store.words.size());
}

uint16_t SimEepromWordsRead(const SimEepromWords &store, uint32_t address)
{
    const uint32_t count = SimEepromWordCount(store);
    if (count == 0) {
        return 0xFFFF;
    }
    return store.backing != nullptr ? store.backing->read(store.context, address % count)
                                    : store.words[address % count];
}

void SimEepromWordsWrite(SimEepromWords *store, uint32_t address, uint16_t value)
{
    const uint32_t count = SimEepromWordCount(*store);
    if (count == 0) {
        return;
    }
    if (store->backing != nullptr) {
        store->backing->write(store->context, address % count, value);
    } else {
        store->words[address % count] = value;
    }
    store->writes++;
}

uint8_t SimEepromBytesRead(const SimEepromWords &store, uint32_t byteAddress)
{
    const uint16_t word = SimEepromWordsRead(store, byteAddress / 2);
    return static_cast<uint8_t>((byteAddress & 1u) != 0 ? word >> 8 : word & 0xFF);
}

void SimEepromBytesWrite(SimEepromWords *store, uint32_t byteAddress, uint8_t value)
{
    const uint16_t word = SimEepromWordsRead(*store, byteAddress / 2);
    const uint16_t merged = (byteAddress & 1u) != 0 ? static_cast<uint16_t>((word & 0x00FF) | value << 8)
                                                    : static_cast<uint16_t>((word & 0xFF00) | value);
    SimEepromWordsWrite(store, byteAddress / 2, merged);
}

void SimEepromSetChecksum(SimEepromWords *store, uint32_t checksumWord, uint16_t target)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < checksumWord; i++) {
        sum = static_cast<uint16_t>(sum + SimEepromWordsRead(*store, i));
    }
    SimEepromWordsWrite(store, checksumWord, static_cast<uint16_t>(target - sum));
}

// ---- Parts ----------------------------------------------------------------------------
namespace {
bool ParamsGood(const SimEepromParams &params)
{
    if (params.kind == SIM_EEPROM_SPI) {
        return (params.addressBits == 8 || params.addressBits == 16) && PowerOfTwo(params.pageBytes);
    }
    if (params.kind == SIM_EEPROM_MICROWIRE) {
        return params.addressBits == 6 || params.addressBits == 8;
    }
    return false;
}
} // namespace

bool SimEepromInitBacked(SimEeprom *part, const SimEepromParams &params, uint32_t wordCount,
                         const SimEepromBacking *backing, void *context)
{
    SimEepromWords store;
    if (part == nullptr || !ParamsGood(params) || !SimEepromWordsAttach(&store, wordCount, backing, context)) {
        return false;
    }
    *part = SimEeprom();
    part->params = params;
    part->store = std::move(store);
    return true;
}

bool SimEepromInit(SimEeprom *part, const SimEepromParams &params, uint32_t wordCount,
                   const std::vector<uint16_t> &contents)
{
    if (part == nullptr || !ParamsGood(params)) {
        return false;
    }
    SimEepromWords store;
    if (!SimEepromWordsInit(&store, wordCount, contents)) {
        return false;
    }
    *part = SimEeprom();
    part->params = params;
    part->store = std::move(store);
    return true;
}

bool SimEepromBusy(const SimEeprom &part, uint64_t now) { return part.busyStarted && now < part.busyUntil; }

bool SimEepromDataOut(const SimEeprom &part, uint64_t now)
{
    if (part.fault != SIM_EEPROM_ANSWERS) {
        return part.fault == SIM_EEPROM_STUCK_HIGH;
    }
    if (!part.selected) {
        return true; // not driven: pulled up
    }
    if (part.params.kind == SIM_EEPROM_MICROWIRE && part.phase == SIM_EEPROM_PHASE_IDLE) {
        return !SimEepromBusy(part, now); // ready/busy status while selected
    }
    if (part.phase == SIM_EEPROM_PHASE_READ || part.phase == SIM_EEPROM_PHASE_STATUS) {
        return part.dataOut;
    }
    return true;
}

bool SimEepromStep(SimEeprom *part, bool select, bool clock, bool dataIn, uint64_t now)
{
    if (part->fault != SIM_EEPROM_ANSWERS) {
        // A part that stopped answering executes nothing it is sent.
        part->selected = select;
        part->clock = clock;
        ResetTransaction(part);
        return SimEepromDataOut(*part, now);
    }
    const bool spi = part->params.kind == SIM_EEPROM_SPI;
    if (select && !part->selected) {
        ResetTransaction(part);
        if (spi) {
            part->phase = SIM_EEPROM_PHASE_COMMAND;
        }
        part->dataOut = true;
    } else if (!select && part->selected) {
        if (spi) {
            SpiDeselect(part, now);
        } else {
            MicrowireDeselect(part, now);
        }
        ResetTransaction(part);
        part->dataOut = true;
    }
    part->selected = select;
    if (select && clock != part->clock) {
        if (spi) {
            if (clock) {
                SpiRisingEdge(part, dataIn, now);
            } else {
                SpiFallingEdge(part, now);
            }
        } else if (clock) {
            MicrowireRisingEdge(part, dataIn, now);
        }
    }
    part->clock = clock;
    return SimEepromDataOut(*part, now);
}

// ---- Word engine ----------------------------------------------------------------------
uint32_t SimEepromEngineRead(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command)
{
    const uint32_t done = 1u << layout.doneBit;
    if ((command & (1u << layout.startBit)) == 0 || part->fault != SIM_EEPROM_ANSWERS) {
        return command & ~done;
    }
    const uint32_t address = (command >> layout.addressShift) & layout.addressMask;
    const uint32_t word = SimEepromWordsRead(part->store, address);
    return (command & ~(0xFFFFu << layout.dataShift)) | (word << layout.dataShift) | done;
}

uint32_t SimEepromEngineWrite(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command)
{
    const uint32_t done = 1u << layout.doneBit;
    if ((command & (1u << layout.startBit)) == 0 || part->fault != SIM_EEPROM_ANSWERS) {
        return command & ~done;
    }
    const uint32_t address = (command >> layout.addressShift) & layout.addressMask;
    SimEepromWordsWrite(&part->store, address, static_cast<uint16_t>((command >> layout.dataShift) & 0xFFFF));
    return command | done;
}
