// NVM commands of the 40-gigabit firmware: reads of the flash, the Shadow
// RAM and the modules (never across a 4 KiB sector, never past the end of
// the flash), the erase of a free provision area and the module writes it
// allows, with their completion events (an EMP image whose security
// revision is below the device's minimal one is refused with its last
// piece and never put in place), and the NVM configuration store.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "sim_fw40_i.h"
#include "sim_fw40_linkmodes.h"

namespace {
constexpr uint16_t kEraseEvent = 0x0702;
constexpr uint16_t kUpdateEvent = 0x0703;
constexpr uint8_t kLastCommand = 0x01;
constexpr uint8_t kEmpPointer = 0x0B;
constexpr uint8_t kBankPointer = 0x42;   // the NVM bank (module 14)
constexpr uint8_t kBankResetPcie = 0x01; // completion flags of a bank that needs a PCI Express reset
constexpr uint32_t kMaxOffset = 0xFFFFFF;
constexpr uint8_t kBankValidMask = 0xC0; // the control word's bank-valid bits
constexpr uint8_t kBankValid = 0x40;     // ... reading 01: the bank is valid
// The Shadow RAM words of the EMP image's minimal security revision.
constexpr uint32_t kEmpMinimalSrevLow = 0x66;
constexpr uint32_t kEmpMinimalSrevHigh = 0x67;

struct Piece {
    uint8_t flags;
    uint8_t pointer;
    uint32_t length;
    uint32_t offset;
};

Piece PieceOf(const uint8_t *d)
{
    return {d[16], d[17], SimFwGet16(d, 18), SimFwGet32(d, 20)};
}

bool InOneSector(const Piece &piece)
{
    return piece.length != 0 && piece.length <= SIM_FW40_SECTOR && piece.offset <= kMaxOffset &&
           piece.offset % SIM_FW40_SECTOR + piece.length <= SIM_FW40_SECTOR;
}

// The flash offset a piece addresses: module 0 is the Shadow RAM (the valid
// bank) in its first 64 KiB and the flash as a whole beyond them; another
// pointer byte addresses its module.
bool FlashOffsetOf(SimFw40 *fw, const Piece &piece, uint32_t *offset)
{
    if (piece.pointer == 0) {
        *offset = piece.offset < SIM_FW40_SR_BANK_SIZE ? SimFw40ShadowBank(fw) + piece.offset : piece.offset;
        return true;
    }
    uint32_t base = 0;
    if (!SimFw40ModuleOffset(fw, piece.pointer, &base)) {
        return false;
    }
    *offset = base + piece.offset;
    return true;
}

void Event(SimFw40 *fw, SimFw40Call *call, uint16_t opcode, uint8_t flags, uint8_t pointer, const Piece &piece)
{
    // fw_fault_opcode narrows the switch to the events of one opcode.
    bool narrowed = SimFwFaultSet(fw->device, "fw_fault_opcode") &&
                    SimFwFaultNumber(fw->device, "fw_fault_opcode", 0) != opcode;
    if (!narrowed && SimFwFaultCounted(fw->device, "no_completion_event")) {
        return;
    }
    SimFw40Event event;
    SimFwDescSetOpcode(event.descriptor, opcode);
    event.descriptor[16] = flags;
    event.descriptor[17] = pointer;
    SimFwPut16(event.descriptor, 18, static_cast<uint16_t>(piece.length));
    SimFwPut32(event.descriptor, 20, piece.offset);
    call->events.push_back(event);
}

bool Fill(SimFw40 *fw, uint32_t offset, uint32_t size)
{
    std::vector<uint8_t> blank(SIM_FW40_SECTOR, 0xFF);
    for (uint32_t done = 0; done < size; done += SIM_FW40_SECTOR) {
        uint32_t chunk = size - done < SIM_FW40_SECTOR ? size - done : SIM_FW40_SECTOR;
        if (!SimFw40FlashWrite(fw, offset + done, blank.data(), chunk)) {
            return false;
        }
    }
    return true;
}

// Programming clears bits only: the bytes land as they are after an erase.
bool Program(SimFw40 *fw, uint32_t offset, const uint8_t *data, uint32_t length)
{
    std::vector<uint8_t> current(length);
    if (!SimFw40FlashRead(fw, offset, current.data(), length)) {
        return false;
    }
    for (uint32_t i = 0; i < length; i++) {
        current[i] &= data[i];
    }
    return SimFw40FlashWrite(fw, offset, current.data(), length);
}

// A write to the valid Shadow RAM bank. The bank's validity bits (bits 7-6
// of its control word) are the firmware's own: a write that covers them
// keeps them as they are, so that no write leaves the device without a
// valid bank.
bool WriteShadowRam(SimFw40 *fw, uint32_t offset, const uint8_t *data, uint32_t length)
{
    std::vector<uint8_t> bytes(data, data + length);
    uint8_t control = 0;
    if (offset == SimFw40ShadowBank(fw)) {
        if (!SimFw40FlashRead(fw, offset, &control, 1)) {
            return false;
        }
        bytes[0] = static_cast<uint8_t>((bytes[0] & ~kBankValidMask) | (control & kBankValidMask));
    }
    return SimFw40FlashWrite(fw, offset, bytes.data(), length);
}

// The Shadow RAM words the second generation's firmware keeps read-only:
// words 0 to 2 (of word 0 only the bits that are not the firmware's own
// bank validity bits count) and the pointer words 0x06, 0x0D and 0x3A with
// the sections they point at (a length word and the words it counts, at
// most 512), the words the update leaves to the firmware on this generation
// and its verification passes over. A write of module 0 that would change
// one of them is refused as not permitted and writes nothing, so that the
// tool's word-by-word fallback passes over them; a write that leaves them
// as they are is taken. The first generation's firmware protects none.
constexpr uint32_t kReadOnlyFirstWords = 3;
const uint32_t kReadOnlySectionPointers[] = {0x06, 0x0D, 0x3A};
constexpr uint32_t kReadOnlySectionLimit = 512;
constexpr uint16_t kSectorPointerBit = 0x8000; // a pointer in 4 KiB units, outside the Shadow RAM
constexpr uint16_t kNoSection = 0x7FFF;

uint16_t BankWord(SimFw40 *fw, uint32_t word)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    if (!SimFw40FlashRead(fw, SimFw40ShadowBank(fw) + 2 * word, bytes, sizeof bytes)) {
        return 0xFFFF;
    }
    SimFw40FlatShadowRamView(fw, 2 * word, bytes, sizeof bytes);
    return SimFwGet16(bytes, 0);
}

std::vector<uint32_t> ReadOnlyShadowRamWords(SimFw40 *fw)
{
    std::vector<uint32_t> words;
    for (uint32_t w = 0; w < kReadOnlyFirstWords; w++) {
        words.push_back(w);
    }
    for (uint32_t pointer : kReadOnlySectionPointers) {
        words.push_back(pointer);
        const uint16_t section = BankWord(fw, pointer);
        if (section == 0 || section == kNoSection || (section & kSectorPointerBit) != 0) {
            continue;
        }
        const uint32_t length = BankWord(fw, section);
        for (uint32_t i = 0; i <= length && i < kReadOnlySectionLimit && section + i < SIM_FW40_SR_WORDS; i++) {
            words.push_back(section + i);
        }
    }
    return words;
}

bool ChangesReadOnlyWord(SimFw40 *fw, const Piece &piece, const uint8_t *data)
{
    if (fw->macType != SIM_FW40_MAC_SECOND) {
        return false;
    }
    for (uint32_t w : ReadOnlyShadowRamWords(fw)) {
        if (2 * w < piece.offset || 2 * w + 2 > piece.offset + piece.length) {
            continue; // a piece of whole words only touches words it covers
        }
        const uint16_t mask = w == 0 ? static_cast<uint16_t>(~kBankValidMask & 0xFFFF) : 0xFFFF;
        if (((SimFwGet16(data, 2 * w - piece.offset) ^ BankWord(fw, w)) & mask) != 0) {
            return true;
        }
    }
    return false;
}

// The Shadow RAM committed (its write with the last-command flag): on an
// adapter described with sr_commit = alternate the firmware copies the
// valid bank into the other one, marks that one valid and takes the mark
// off the first, so each commit moves the valid bank; otherwise the banks
// stay as they are. Fault switch sr_commit_stuck: the commit copies nothing
// and the valid bank stays where it was.
bool CommitShadowRam(SimFw40 *fw)
{
    if (!fw->device->adapter->srCommitAlternates || SimFwFaultSet(fw->device, "sr_commit_stuck")) {
        return true;
    }
    const uint32_t from = SimFw40ShadowBank(fw);
    const uint32_t to = from == 0 ? SIM_FW40_SR_BANK_SIZE : 0;
    std::vector<uint8_t> bank(SIM_FW40_SR_BANK_SIZE);
    if (!SimFw40FlashRead(fw, from, bank.data(), SIM_FW40_SR_BANK_SIZE)) {
        return false;
    }
    bank[0] = static_cast<uint8_t>((bank[0] & ~kBankValidMask) | kBankValid);
    uint8_t control = 0;
    if (!SimFw40FlashWrite(fw, to, bank.data(), SIM_FW40_SR_BANK_SIZE) || !SimFw40FlashRead(fw, from, &control, 1)) {
        return false;
    }
    control = static_cast<uint8_t>(control & ~kBankValidMask);
    return SimFw40FlashWrite(fw, from, &control, 1);
}

// One more write for the write faults, counted across the Shadow RAM and
// the modules: true when write_fail refuses it (it lands nothing).
bool WriteRefused(SimFw40 *fw)
{
    fw->writes++;
    return SimFwFaultNth(fw->device, "write_fail", fw->writes);
}

// The bytes a write lands: the tool's, but for the write that write_corrupt
// names, where the lowest set bit of the first byte that has one is lost
// (a bit programming can clear, so the damage shows in the flash).
std::vector<uint8_t> LandedBytes(SimFw40 *fw, const uint8_t *data, uint32_t length)
{
    std::vector<uint8_t> bytes(data, data + length);
    if (SimFwFaultNth(fw->device, "write_corrupt", fw->writes)) {
        for (uint8_t &byte : bytes) {
            if (byte != 0) {
                byte = static_cast<uint8_t>(byte & (byte - 1u));
                break;
            }
        }
    }
    return bytes;
}

// After a write landed: kill_write ends the tool's process there, as a
// SIGKILL from outside would, with what the write landed on the flash; then
// whether power_cut_write cuts the power there (the write stays; nothing
// answers any more).
bool PowerCutAfterWrite(SimFw40 *fw, SimFw40Call *call)
{
    SimFwKillAfterWrite(fw->device, fw->writes);
    if (!SimFwFaultNth(fw->device, "power_cut_write", fw->writes)) {
        return false;
    }
    fw->powerCut = true;
    SimFw40DropLock(fw); // the firmware that kept the grant lost its power
    call->noAnswer = true;
    return true;
}

// The last piece of a staged module: the firmware puts the module in its
// place and frees the area again.
bool Commit(SimFw40 *fw, uint32_t area, uint32_t areaSize, uint32_t base, uint32_t size)
{
    std::vector<uint8_t> module(size);
    return SimFw40FlashRead(fw, area, module.data(), size) && SimFw40FlashWrite(fw, base, module.data(), size) &&
           Fill(fw, area, areaSize);
}

// The firmware's security revision check of an EMP image staged whole in
// its area (its signed header starts it): a revision below the minimal one
// the Shadow RAM keeps for the image is refused. The firmware never turns
// the check off (its capabilities do not report it disabled).
uint16_t CheckStagedEmpRevision(SimFw40 *fw, uint32_t area)
{
    uint8_t bytes[4] = {};
    if (!SimFw40FlashRead(fw, area + SIM_FW40_HEADER_SECURITY_REVISION, bytes, sizeof bytes)) {
        return SIM_FW_RC_EIO;
    }
    const uint32_t minimal = static_cast<uint32_t>(SimFw40ShadowWord(fw, kEmpMinimalSrevHigh)) << 16 |
                             SimFw40ShadowWord(fw, kEmpMinimalSrevLow);
    return SimFwGet32(bytes, 0) < minimal ? SIM_FW_RC_SVN_PROHIBITED : SIM_FW_RC_OK;
}

// A module whose free provision area holds it whole is staged there, piece
// by piece, and only its last piece puts it in place: an update stopped
// half way leaves the module as it was, and after a failed piece the area
// takes no more pieces until it is erased again. A module that is its own
// area, or larger than it, is written in place after a first erase.
uint16_t WriteModule(SimFw40 *fw, SimFw40Call *call, const Piece &piece, uint8_t *eventPointer)
{
    SimFw40Region flatRegion = {};
    const SimFw40Region *region =
        SimFw40FlatRegion(fw, piece.pointer, &flatRegion) ? &flatRegion : SimFw40FindRegion(piece.pointer);
    uint32_t area = 0;
    uint32_t areaSize = 0;
    uint32_t base = 0;
    if (region == nullptr || !SimFw40ModuleOffset(fw, piece.pointer, &base) ||
        !SimFw40AreaOf(fw, region->fpaPointer, &area, &areaSize) || piece.offset + piece.length > region->size) {
        return SIM_FW_RC_EINVAL;
    }
    if (fw->armedAreas.count(area) == 0) {
        return SIM_FW_RC_EPERM; // no erase of the module's free provision area came first
    }
    const bool staged = base != area && region->size <= areaSize;
    if (!staged && fw->erasedModules.insert(base).second && base != area && !Fill(fw, base, region->size)) {
        return SIM_FW_RC_EIO;
    }
    if (WriteRefused(fw)) {
        if (staged) {
            fw->armedAreas.erase(area); // a module that lost a piece is never put in place
        }
        return SIM_FW_RC_EIO;
    }
    const std::vector<uint8_t> landed = LandedBytes(fw, call->buffer, piece.length);
    if (!Program(fw, (staged ? area : base) + piece.offset, landed.data(), piece.length)) {
        return SIM_FW_RC_EINVAL;
    }
    if (PowerCutAfterWrite(fw, call)) {
        return SIM_FW_RC_OK;
    }
    if ((piece.flags & kLastCommand) != 0) {
        const uint16_t revision =
            staged && piece.pointer == kEmpPointer ? CheckStagedEmpRevision(fw, area) : SIM_FW_RC_OK;
        if (revision != SIM_FW_RC_OK) {
            fw->armedAreas.erase(area); // the refused image stays in its area, never in place
            return revision;
        }
        if (staged && !Commit(fw, area, areaSize, base, region->size)) {
            return SIM_FW_RC_EIO;
        }
        fw->armedAreas.erase(area);
        fw->erasedModules.erase(base);
    }
    *eventPointer = region->fpaPointer;
    return SIM_FW_RC_OK;
}

// The configuration store: feature configuration and immediate fields,
// kept in the adapter's state directory.
using ConfigStore = std::map<uint32_t, uint16_t>; // kind << 16 | id -> value
constexpr uint8_t kConfigAll = 0x01;
constexpr uint8_t kConfigImmediate = 0x02;
constexpr uint32_t kConfigElement = 6;

constexpr char kConfigFile[] = "fw40_config.txt";

ConfigStore LoadConfig(SimFw40 *fw)
{
    ConfigStore store;
    for (const auto &[key, value] : SimFwLoadState(fw->device, kConfigFile)) {
        store[static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 0))] =
            static_cast<uint16_t>(std::strtoul(value.c_str(), nullptr, 0));
    }
    return store;
}

bool SaveConfig(SimFw40 *fw, const ConfigStore &store)
{
    std::map<std::string, std::string> values;
    for (const auto &[key, value] : store) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%08x", key);
        SimFwSetStateNumber(&values, name, value);
    }
    return SimFwSaveState(fw->device, kConfigFile, values);
}
} // namespace

uint16_t SimFw40NvmRead(SimFw40 *fw, SimFw40Call *call)
{
    Piece piece = PieceOf(call->descriptor);
    uint32_t offset = 0;
    if (call->buffer == nullptr || call->bufferSize < piece.length || !InOneSector(piece) ||
        !FlashOffsetOf(fw, piece, &offset)) {
        return SIM_FW_RC_EINVAL;
    }
    if (!SimFw40FlashRead(fw, offset, call->buffer, piece.length)) {
        return SIM_FW_RC_EINVAL;
    }
    if (piece.pointer == 0 && piece.offset < SIM_FW40_SR_BANK_SIZE) {
        SimFw40FlatShadowRamView(fw, piece.offset, call->buffer, piece.length);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw40NvmErase(SimFw40 *fw, SimFw40Call *call)
{
    Piece piece = PieceOf(call->descriptor);
    uint32_t area = 0;
    uint32_t size = 0;
    if (!SimFw40HoldsWriteLock(fw)) {
        return SIM_FW_RC_EPERM;
    }
    if (!SimFw40AreaOf(fw, piece.pointer, &area, &size)) {
        return SIM_FW_RC_EINVAL;
    }
    fw->erases++;
    // A refused erase leaves the area as it was.
    if (SimFwFaultNth(fw->device, "erase_fail", fw->erases)) {
        return SIM_FW_RC_EIO;
    }
    // A power cut during the erase leaves the area partly erased (its first
    // half of sectors), takes no module writes, and nothing answers any more.
    if (SimFwFaultNth(fw->device, "power_cut_erase", fw->erases)) {
        const uint32_t sectors = size / SIM_FW40_SECTOR;
        (void)Fill(fw, area, sectors > 1 ? sectors / 2 * SIM_FW40_SECTOR : size / 2);
        fw->powerCut = true;
        SimFw40DropLock(fw);
        call->noAnswer = true;
        return SIM_FW_RC_OK;
    }
    if (!Fill(fw, area, size)) {
        return SIM_FW_RC_EIO;
    }
    fw->armedAreas.insert(area);
    Event(fw, call, kEraseEvent, piece.flags, piece.pointer, piece);
    return SIM_FW_RC_OK;
}

uint8_t SimFw40LastUpdateFlags(SimDevice *device)
{
    const SimFw40 *fw = SimFw40Of(device);
    return fw != nullptr ? fw->lastUpdateFlags : 0;
}

uint16_t SimFw40NvmUpdate(SimFw40 *fw, SimFw40Call *call)
{
    Piece piece = PieceOf(call->descriptor);
    if (call->buffer == nullptr) {
        return SimFw40Rearrange(fw, call); // no buffer: the flat/structured rearrangement
    }
    if (call->bufferSize < piece.length || !InOneSector(piece)) {
        return SIM_FW_RC_EINVAL;
    }
    if (!SimFw40HoldsWriteLock(fw)) {
        return SIM_FW_RC_EPERM;
    }
    uint8_t eventPointer = 0;
    if (piece.pointer == 0) {
        uint32_t offset = 0;
        if (piece.offset + piece.length > SIM_FW40_SR_BANK_SIZE || !FlashOffsetOf(fw, piece, &offset)) {
            return SIM_FW_RC_EINVAL;
        }
        if (ChangesReadOnlyWord(fw, piece, call->buffer)) {
            return SIM_FW_RC_EPERM;
        }
        if (WriteRefused(fw)) {
            return SIM_FW_RC_EIO;
        }
        const std::vector<uint8_t> landed = LandedBytes(fw, call->buffer, piece.length);
        if (!WriteShadowRam(fw, offset, landed.data(), piece.length)) {
            return SIM_FW_RC_EINVAL;
        }
        if (PowerCutAfterWrite(fw, call)) {
            return SIM_FW_RC_OK;
        }
        if ((piece.flags & kLastCommand) != 0 && !CommitShadowRam(fw)) {
            return SIM_FW_RC_EIO;
        }
    } else {
        uint16_t code = WriteModule(fw, call, piece, &eventPointer);
        if (code != SIM_FW_RC_OK || call->noAnswer) {
            return code;
        }
    }
    fw->lastUpdateFlags = piece.flags;
    // The NVM bank's completion names the reset its new contents need in
    // its command flags: 0 a power-on reset, 1 a PCI Express reset.
    const bool pcie = piece.pointer == kBankPointer && fw->device->adapter->bankResetPcie;
    Event(fw, call, kUpdateEvent, pcie ? kBankResetPcie : 0, eventPointer, piece);
    if (piece.pointer == kEmpPointer && (piece.flags & kLastCommand) != 0) {
        SimFw40EmpRestart(fw);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw40NvmConfigRead(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    uint32_t kind = (d[16] & kConfigImmediate) != 0 ? 1u : 0u;
    bool all = (d[16] & kConfigAll) != 0;
    uint16_t id = SimFwGet16(d, 20);
    if (kind == 1 && !all && SimFw40FlatNvm(fw)) {
        uint16_t value = 0;
        if (!SimFw40FlatImmediateField(fw, id, &value, false)) {
            return SIM_FW_RC_ENOENT;
        }
        if (call->buffer == nullptr || call->bufferSize < kConfigElement) {
            return SIM_FW_RC_ENOSPC;
        }
        SimFwPut16(call->buffer, 0, id);
        SimFwPut16(call->buffer, 2, 0);
        SimFwPut16(call->buffer, 4, value);
        SimFwPut16(d, 18, 1);
        return SIM_FW_RC_OK;
    }
    ConfigStore store = LoadConfig(fw);
    uint32_t count = 0;
    for (const auto &[key, value] : store) {
        if (key >> 16 != kind || (!all && (key & 0xFFFF) != id)) {
            continue;
        }
        if (call->buffer == nullptr || (count + 1) * kConfigElement > call->bufferSize) {
            return SIM_FW_RC_ENOSPC;
        }
        uint8_t *element = call->buffer + count * kConfigElement;
        SimFwPut16(element, 0, static_cast<uint16_t>(key));
        SimFwPut16(element, 2, 0);
        SimFwPut16(element, 4, value);
        count++;
    }
    SimFwPut16(d, 18, static_cast<uint16_t>(count));
    return count == 0 ? SIM_FW_RC_ENOENT : SIM_FW_RC_OK;
}

uint16_t SimFw40NvmConfigWrite(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    uint32_t kind = (d[16] & kConfigImmediate) != 0 ? 1u : 0u;
    uint32_t count = SimFwGet16(d, 18);
    if (call->buffer == nullptr || count * kConfigElement > call->bufferSize) {
        return SIM_FW_RC_EINVAL;
    }
    if (kind == 1 && SimFw40FlatNvm(fw)) {
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *element = call->buffer + i * kConfigElement;
            uint16_t value = SimFwGet16(element, 4);
            if (!SimFw40FlatImmediateField(fw, SimFwGet16(element, 0), &value, true)) {
                return SIM_FW_RC_ENOENT;
            }
        }
        return SIM_FW_RC_OK;
    }
    ConfigStore store = LoadConfig(fw);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *element = call->buffer + i * kConfigElement;
        store[kind << 16 | SimFwGet16(element, 0)] = SimFwGet16(element, 4);
        if (kind == 0) {
            SimFw40StoreFeatureField(fw, SimFwGet16(element, 0), SimFwGet16(element, 4));
        }
    }
    return SaveConfig(fw, store) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}
