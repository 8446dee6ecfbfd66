// The J63 firmware's NVM commands on the adapter's flash (nvm.bin from byte
// 0): reads of the Shadow RAM, the flat flash, a module's active bank and
// the minimum-security-revision TLVs; erases and writes of a module's
// inactive bank (under the NVM resource taken for writing); Shadow RAM
// writes kept until an activation commits them; the checksum; the
// write-activation that marks written modules for the next EMP reset, and
// the reset that makes them active. A read never crosses a 4 KiB sector.
// Before it activates a written bank the firmware authenticates it against
// what the host's writes carried (sim_fw_bank_digest.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw10_j63_i.h"
#include "sim_fw_flash_faults.h"
#include "sim_fw_nvm_owner.h"

namespace {
constexpr uint32_t kSector = 4096;
constexpr char kState[] = "j63_fw.txt";
constexpr char kConfigState[] = "j63_nvm_config.txt";
// The preservation value of the last activation of modules, for the reset
// that brings them into use.
constexpr char kPreservation[] = "preservation";
constexpr uint16_t kModuleFlags = SIM_FW10_J63_ACTIVATE_NVM | SIM_FW10_J63_ACTIVATE_OROM | SIM_FW10_J63_ACTIVATE_NETLIST;
constexpr uint32_t kConfigEntryBytes = 6; // field ID, options, value
constexpr uint8_t kConfigAll = 0x01;
constexpr uint8_t kChecksumVerify = 1;
constexpr uint8_t kChecksumRecalculate = 2;
constexpr uint8_t kSanitizeClean = 1;
constexpr uint8_t kSanitizeDone = 0x03; // the clean was asked and completed
constexpr uint16_t kFactorySizeMask = 0x0FFFu;
constexpr uint32_t kBankSignatureMask = SIM_FW10_J63_CONTROL_VALID_MASK;
constexpr uint16_t kBankBits =
    SIM_FW10_J63_CONTROL_NVM_BANK2 | SIM_FW10_J63_CONTROL_OROM_BANK2 | SIM_FW10_J63_CONTROL_NETLIST_BANK2;

// The three two-bank modules: their pointer word (also their module type
// ID), their bit in the control word and their state keys.
struct Area {
    uint16_t module;
    uint16_t controlBit;
    uint16_t activateFlag;
    const char *written;
    const char *activate;
};
const Area kAreas[] = {
    {SIM_FW10_J63_MODULE_NVM, SIM_FW10_J63_CONTROL_NVM_BANK2, SIM_FW10_J63_ACTIVATE_NVM, "written_nvm",
     "activate_nvm"},
    {SIM_FW10_J63_MODULE_OROM, SIM_FW10_J63_CONTROL_OROM_BANK2, SIM_FW10_J63_ACTIVATE_OROM, "written_orom",
     "activate_orom"},
    {SIM_FW10_J63_MODULE_NETLIST, SIM_FW10_J63_CONTROL_NETLIST_BANK2, SIM_FW10_J63_ACTIVATE_NETLIST,
     "written_netlist", "activate_netlist"},
};

SimFwBankDigest &DigestOf(SimFw10J63Command *command, const Area &area)
{
    return SimFw10J63Of(command->fw)->banks[&area - kAreas];
}

const Area *AreaOf(uint16_t module)
{
    for (const Area &area : kAreas) {
        if (area.module == module) {
            return &area;
        }
    }
    return nullptr;
}

uint32_t Offset24(const uint8_t *descriptor)
{
    return SimFwGet16(descriptor, 16) | static_cast<uint32_t>(SimFwGet8(descriptor, 18)) << 16;
}

bool ReadFlash(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length)
{
    return static_cast<uint64_t>(offset) + length <= device->adapter->nvmSize &&
           SimDeviceReadNvm(device, offset, data, length);
}

uint16_t FlashWord(SimDevice *device, uint32_t offset)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)ReadFlash(device, offset, bytes, 2);
    return KepGetLe16(bytes);
}

bool BankValid(SimDevice *device, uint32_t bank)
{
    uint8_t control = 0xFF;
    return ReadFlash(device, bank, &control, 1) && (control & kBankSignatureMask) == SIM_FW10_J63_CONTROL_VALID;
}

// The Shadow RAM bank the firmware loaded (the first valid one).
bool ValidBank(SimDevice *device, uint32_t *bank)
{
    for (uint32_t candidate : {0u, SIM_FW10_J63_SR_BANK_BYTES}) {
        if (BankValid(device, candidate)) {
            *bank = candidate;
            return true;
        }
    }
    return false;
}

// The running Shadow RAM: the valid bank with the writes not committed yet.
bool ReadShadowRam(SimFw10J63Command *command, uint32_t offset, uint8_t *data, uint32_t length)
{
    uint32_t bank = 0;
    if (offset + length > SIM_FW10_J63_SR_BANK_BYTES || !ValidBank(command->device, &bank) ||
        !ReadFlash(command->device, bank + offset, data, length)) {
        return false;
    }
    const std::map<uint32_t, uint8_t> &writes = SimFw10J63Of(command->fw)->shadowRamWrites;
    for (auto it = writes.lower_bound(offset); it != writes.end() && it->first < offset + length; ++it) {
        data[it->first - offset] = it->second;
    }
    return true;
}

std::vector<uint16_t> ShadowRamWords(SimFw10J63Command *command)
{
    std::vector<uint8_t> bytes(SIM_FW10_J63_SR_BANK_BYTES, 0xFF);
    (void)ReadShadowRam(command, 0, bytes.data(), SIM_FW10_J63_SR_BANK_BYTES);
    std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; i++) {
        words[i] = KepGetLe16(&bytes[2 * i]);
    }
    return words;
}

uint16_t ShadowRamWord(SimFw10J63Command *command, uint32_t word)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)ReadShadowRam(command, 2 * word, bytes, 2);
    return KepGetLe16(bytes);
}

void WriteShadowRam(SimFw10J63Command *command, uint32_t offset, const uint8_t *data, uint32_t length)
{
    std::map<uint32_t, uint8_t> &writes = SimFw10J63Of(command->fw)->shadowRamWrites;
    for (uint32_t i = 0; i < length; i++) {
        writes[offset + i] = data[i];
    }
}

// The Shadow RAM writes go into the valid bank.
void CommitShadowRam(SimFw10J63Command *command)
{
    std::map<uint32_t, uint8_t> &writes = SimFw10J63Of(command->fw)->shadowRamWrites;
    uint32_t bank = 0;
    if (ValidBank(command->device, &bank)) {
        for (const auto &[offset, value] : writes) {
            (void)SimDeviceWriteNvm(command->device, bank + offset, &value, 1);
        }
    }
    writes.clear();
}

uint32_t PointerBytes(uint16_t word) { return (word & 0x8000u) != 0 ? (word & 0x7FFFu) * kSector : word * 2u; }

// Where a module's bank starts and how long it is: the active one, or the
// other one (where erases and writes go).
bool BankOf(SimFw10J63Command *command, const Area &area, bool active, uint32_t *start, uint32_t *size)
{
    const uint32_t pointer = PointerBytes(ShadowRamWord(command, area.module));
    *size = ShadowRamWord(command, area.module + 1u) * kSector;
    const bool second = (ShadowRamWord(command, SIM_FW10_J63_SR_CONTROL) & area.controlBit) != 0;
    *start = pointer + (second == active ? *size : 0u);
    return *size != 0 && static_cast<uint64_t>(*start) + *size <= command->device->adapter->nvmSize;
}

// A PFA TLV of the Shadow RAM: the byte offset of its length word (a
// TLV read or written as a module starts there) and its length in words.
bool FindTlv(SimFw10J63Command *command, uint16_t type, uint32_t *start, uint32_t *length)
{
    const uint32_t pfa = ShadowRamWord(command, SIM_FW10_J63_SR_PFA_POINTER);
    if (pfa == 0 || pfa >= SIM_FW10_J63_SR_WORDS) {
        return false;
    }
    const uint32_t end = pfa + ShadowRamWord(command, pfa);
    for (uint32_t word = pfa + 1; word + 1 < end && word + 1 < SIM_FW10_J63_SR_WORDS;) {
        const uint16_t tlvLength = ShadowRamWord(command, word + 1);
        if (ShadowRamWord(command, word) == type) {
            *start = 2 * (word + 1);
            *length = tlvLength;
            return true;
        }
        word += tlvLength + 2u;
    }
    return false;
}

bool TlvModule(uint16_t module)
{
    return module == SIM_FW10_J63_MODULE_MIN_SREV || module == SIM_FW10_J63_MODULE_NETLIST_MIN_SREV;
}

// The sr_read_only switch: the Shadow RAM word the firmware will not write.
bool TouchesReadOnlyWord(const SimDevice *device, uint32_t offset, uint32_t length)
{
    if (!SimFwFaultSet(device, "sr_read_only")) {
        return false;
    }
    const uint64_t byte = 2 * SimFwFaultNumber(device, "sr_read_only", 0);
    return byte + 2 > offset && byte < static_cast<uint64_t>(offset) + length;
}

std::map<std::string, std::string> LoadState(SimDevice *device) { return SimFwLoadState(device, kState); }

// The reset a module's last page asks for: an EMP reset unless the
// aci_reset_level switch names another (or the invalid level 3).
uint8_t ResetLevel(const SimDevice *device)
{
    const std::string level = SimFwFaultValue(device, "aci_reset_level");
    if (level == "por") {
        return SIM_FW10_J63_RESET_POR;
    }
    if (level == "perst") {
        return SIM_FW10_J63_RESET_PERST;
    }
    return level == "invalid" ? SIM_FW10_J63_RESET_INVALID : SIM_FW10_J63_RESET_EMPR;
}

void SetState(SimDevice *device, const char *key, uint64_t value)
{
    std::map<std::string, std::string> state = LoadState(device);
    SimFwSetStateNumber(&state, key, value);
    (void)SimFwSaveState(device, kState, state);
}

// Programming a flash bank only clears bits (an erase sets them); the
// write write_corrupt names lands damaged.
SimFwFlashFault Program(SimDevice *device, uint32_t offset, const uint8_t *data, uint32_t length)
{
    const SimFwFlashFault fault = SimFwFlashWrite(device);
    if (fault == SimFwFlashFault::Refuse) {
        return fault;
    }
    std::vector<uint8_t> landing(data, data + length);
    if (SimFwFlashWriteCorrupted(device)) {
        SimFwFlashDamage(landing.data(), length);
    }
    std::vector<uint8_t> bytes(length, 0xFF);
    (void)ReadFlash(device, offset, bytes.data(), length);
    for (uint32_t i = 0; i < length; i++) {
        bytes[i] &= landing[i];
    }
    (void)SimDeviceWriteNvm(device, offset, bytes.data(), length);
    return fault;
}

// The words of the new Shadow RAM an activated NVM bank carries behind its
// CSS header (its 32-bit length at bytes 4 and 6 sets the header's size).
std::vector<uint16_t> BankShadowRam(SimDevice *device, uint32_t start, uint32_t size)
{
    const uint32_t length = FlashWord(device, start + 4) | static_cast<uint32_t>(FlashWord(device, start + 6)) << 16;
    const uint64_t header = ((2ull * length + 39u) & ~31ull) * 2u;
    if (header + SIM_FW10_J63_SR_BANK_BYTES > size) {
        return {};
    }
    std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; i++) {
        words[i] = FlashWord(device, static_cast<uint32_t>(start + header + 2u * i));
    }
    return words;
}

void WriteWords(SimDevice *device, uint32_t at, const std::vector<uint16_t> &words)
{
    std::vector<uint8_t> bytes(2 * words.size());
    for (size_t i = 0; i < words.size(); i++) {
        KepPutLe16(&bytes[2 * i], words[i]);
    }
    (void)SimDeviceWriteNvm(device, at, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The EMP reset brings the activated modules into use: an activated NVM
// bank's Shadow RAM, with what the activation's preservation value keeps of
// the device's own (sim_fw10_j63_preserve.cpp), goes into the other Shadow
// RAM bank, which becomes the valid one; the control word's bank bits follow
// every activated module.
void ActivateModules(SimFw10J63Command *command, std::map<std::string, std::string> *state)
{
    SimDevice *device = command->device;
    CommitShadowRam(command);
    uint32_t bank = 0;
    if (!ValidBank(device, &bank)) {
        return;
    }
    std::vector<uint16_t> words = ShadowRamWords(command);
    uint16_t toggled = 0;
    uint32_t nvmStart = 0;
    uint32_t nvmSize = 0;
    bool newNvm = false;
    for (const Area &area : kAreas) {
        if (SimFwStateNumber(*state, area.activate, 0) == 0) {
            continue;
        }
        SimFwSetStateNumber(state, area.activate, 0);
        toggled |= area.controlBit;
        if (area.module == SIM_FW10_J63_MODULE_NVM) {
            newNvm = BankOf(command, area, false, &nvmStart, &nvmSize);
        }
    }
    const uint16_t preservation = static_cast<uint16_t>(SimFwStateNumber(*state, kPreservation, 0));
    SimFwSetStateNumber(state, kPreservation, 0);
    if (toggled == 0) {
        return;
    }
    const uint16_t bankBits = static_cast<uint16_t>((words[SIM_FW10_J63_SR_CONTROL] ^ toggled) & kBankBits);
    uint32_t target = bank;
    if (newNvm) {
        std::vector<uint16_t> fresh = BankShadowRam(device, nvmStart, nvmSize);
        if (!fresh.empty()) {
            SimFw10J63KeepDeviceData(words, preservation, &fresh);
            if (!SimFw10J63KeepsSettings(preservation)) {
                (void)SimFwSaveState(device, kConfigState, {}); // the new bank's settings: none of the device's
            }
            words = fresh;
            target = bank == 0 ? SIM_FW10_J63_SR_BANK_BYTES : 0u;
        }
    }
    words[SIM_FW10_J63_SR_CONTROL] =
        static_cast<uint16_t>((words[SIM_FW10_J63_SR_CONTROL] & ~(kBankBits | kBankSignatureMask)) | bankBits |
                              SIM_FW10_J63_CONTROL_VALID);
    words[SIM_FW10_J63_SR_CHECKSUM] = SimFw10J63Checksum(words.data(), SIM_FW10_J63_SR_WORDS);
    WriteWords(device, target, words);
    if (target != bank) {
        uint8_t control = 0;
        (void)ReadFlash(device, bank, &control, 1);
        control &= static_cast<uint8_t>(~kBankSignatureMask);
        (void)SimDeviceWriteNvm(device, bank, &control, 1);
    }
}
} // namespace

uint64_t SimFw10J63ResetCount(SimDevice *device) { return SimFwStateNumber(LoadState(device), "empr_count", 0); }

void SimFw10J63PowerCycle(SimFw10 *fw)
{
    // What RAM held is gone: Shadow RAM writes never committed are lost,
    // and the firmware starts from the flash with every activated module's
    // other bank, as after the EMP reset (which is not counted).
    SimFw10J63Of(fw)->shadowRamWrites.clear();
    SimFw10J63Command command;
    command.fw = fw;
    command.device = fw->device;
    std::map<std::string, std::string> state = LoadState(fw->device);
    ActivateModules(&command, &state);
    (void)SimFwSaveState(fw->device, kState, state);
    (void)SimFwDropNvmOwner(*fw->device->adapter);
}

uint16_t SimFw10J63ReadNvm(SimFw10J63Command *command)
{
    const uint32_t offset = Offset24(command->descriptor);
    const uint8_t flags = SimFwGet8(command->descriptor, 19);
    const uint16_t module = SimFwGet16(command->descriptor, 20);
    const uint32_t length = SimFwGet16(command->descriptor, 22);
    if (length == 0 || length > command->buffer.size() || offset % kSector + length > kSector) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint8_t> data(length, 0xFF);
    bool read = false;
    if (module == SIM_FW10_J63_MODULE_FLAT) {
        const bool shadowRam = (flags & SIM_FW10_J63_NVM_FLASH_ONLY) == 0 && offset < SIM_FW10_J63_SR_BANK_BYTES;
        read = shadowRam ? ReadShadowRam(command, offset, data.data(), length)
                         : ReadFlash(command->device, offset, data.data(), length);
    } else if (const Area *area = AreaOf(module)) {
        uint32_t start = 0;
        uint32_t size = 0;
        read = BankOf(command, *area, true, &start, &size) && offset + length <= size &&
               ReadFlash(command->device, start + offset, data.data(), length);
    } else if (TlvModule(module)) {
        uint32_t start = 0;
        uint32_t words = 0;
        read = FindTlv(command, module, &start, &words) && offset + length <= 2 * (words + 1) &&
               ReadShadowRam(command, start + offset, data.data(), length);
    }
    if (!read) {
        return SIM_FW_RC_EINVAL;
    }
    std::copy(data.begin(), data.end(), command->buffer.begin());
    command->answerLength = length;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63EraseNvm(SimFw10J63Command *command)
{
    const Area *area = AreaOf(SimFwGet16(command->descriptor, 20));
    uint32_t start = 0;
    uint32_t size = 0;
    if (area == nullptr || !BankOf(command, *area, false, &start, &size)) {
        return SIM_FW_RC_EINVAL;
    }
    if (!SimFw10J63HoldsNvm(command, true)) {
        return SIM_FW_RC_EACCES;
    }
    const SimFwFlashFault fault = SimFwFlashErase(command->device);
    if (fault == SimFwFlashFault::Refuse) {
        return SIM_FW_RC_EIO;
    }
    const uint32_t erased = fault == SimFwFlashFault::PowerCut ? SimFwFlashHalfErased(size, kSector) : size;
    const std::string blank(erased, '\xFF');
    (void)SimDeviceWriteNvm(command->device, start, reinterpret_cast<const uint8_t *>(blank.data()), erased);
    if (fault == SimFwFlashFault::None) {
        SimFwBankDigestStart(&DigestOf(command, *area));
    }
    std::map<std::string, std::string> state = LoadState(command->device);
    SimFwSetStateNumber(&state, area->written, 1);
    SimFwSetStateNumber(&state, area->activate, 0); // the bank waiting for the reset is gone
    (void)SimFwSaveState(command->device, kState, state);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63UpdateNvm(SimFw10J63Command *command)
{
    const uint32_t offset = Offset24(command->descriptor);
    const uint8_t flags = SimFwGet8(command->descriptor, 19);
    const uint16_t module = SimFwGet16(command->descriptor, 20);
    const uint32_t length = SimFwGet16(command->descriptor, 22);
    if (length == 0 || length > command->buffer.size()) {
        return SIM_FW_RC_EINVAL;
    }
    const Area *area = AreaOf(module);
    if (module != SIM_FW10_J63_MODULE_FLAT && area == nullptr && !TlvModule(module)) {
        return SIM_FW_RC_EINVAL;
    }
    if (!SimFw10J63HoldsNvm(command, true)) {
        return SIM_FW_RC_EACCES;
    }
    const uint8_t *data = command->buffer.data();
    if (module == SIM_FW10_J63_MODULE_FLAT) {
        if (offset + length > SIM_FW10_J63_SR_BANK_BYTES) {
            return SIM_FW_RC_EINVAL;
        }
        if (TouchesReadOnlyWord(command->device, offset, length)) {
            return SIM_FW_RC_EPERM;
        }
        WriteShadowRam(command, offset, data, length);
        return SIM_FW_RC_OK;
    }
    if (area == nullptr) {
        uint32_t start = 0;
        uint32_t words = 0;
        if (!FindTlv(command, module, &start, &words) || offset + length > 2 * (words + 1)) {
            return SIM_FW_RC_EINVAL;
        }
        // A minimum security revision, once valid, never goes back.
        std::vector<uint8_t> before(2 * (words + 1));
        if (!ReadShadowRam(command, start, before.data(), static_cast<uint32_t>(before.size()))) {
            return SIM_FW_RC_EIO;
        }
        std::vector<uint8_t> after = before;
        std::copy(data, data + length, after.begin() + offset);
        if (SimFw10J63LowersMinimum(module, before, after)) {
            return SIM_FW_RC_EPERM;
        }
        WriteShadowRam(command, start + offset, data, length);
        return SIM_FW_RC_OK;
    }
    uint32_t start = 0;
    uint32_t size = 0;
    if (!BankOf(command, *area, false, &start, &size) || offset + length > size) {
        return SIM_FW_RC_EINVAL;
    }
    if (Program(command->device, start + offset, data, length) == SimFwFlashFault::Refuse) {
        return SIM_FW_RC_EIO;
    }
    SimFwBankDigestAdd(&DigestOf(command, *area), offset, data, length);
    SetState(command->device, area->written, 1);
    if ((flags & SIM_FW10_J63_NVM_LAST) != 0) {
        // The answer's byte 3 says which reset brings the module into use.
        SimFwPut8(command->descriptor, 19, static_cast<uint8_t>((flags & ~0x3u) | ResetLevel(command->device)));
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63ReadNvmConfig(SimFw10J63Command *command)
{
    const uint8_t flags = SimFwGet8(command->descriptor, 16);
    const uint16_t field = SimFwGet16(command->descriptor, 20);
    const std::map<std::string, std::string> entries = SimFwLoadState(command->device, kConfigState);
    uint32_t count = 0;
    for (const auto &[key, value] : entries) {
        const uint16_t id = static_cast<uint16_t>(std::strtoul(key.c_str(), nullptr, 0));
        if ((flags & kConfigAll) == 0 && id != field) {
            continue;
        }
        if ((count + 1) * kConfigEntryBytes > command->buffer.size()) {
            return SIM_FW_RC_ENOSPC;
        }
        const uint32_t word = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        uint8_t *entry = command->buffer.data() + count * kConfigEntryBytes;
        SimFwPut16(entry, 0, id);
        SimFwPut16(entry, 2, static_cast<uint16_t>(word >> 16)); // options
        SimFwPut16(entry, 4, static_cast<uint16_t>(word));
        count++;
    }
    if (count == 0) {
        return SIM_FW_RC_ENOENT;
    }
    SimFwPut16(command->descriptor, 18, static_cast<uint16_t>(count));
    command->answerLength = count * kConfigEntryBytes;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63WriteNvmConfig(SimFw10J63Command *command)
{
    const uint32_t count = SimFwGet16(command->descriptor, 18);
    if (count == 0 || count * kConfigEntryBytes > command->buffer.size()) {
        return SIM_FW_RC_EINVAL;
    }
    if (!SimFw10J63HoldsNvm(command, true)) {
        return SIM_FW_RC_EACCES;
    }
    std::map<std::string, std::string> entries = SimFwLoadState(command->device, kConfigState);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = command->buffer.data() + i * kConfigEntryBytes;
        const uint32_t word = static_cast<uint32_t>(SimFwGet16(entry, 2)) << 16 | SimFwGet16(entry, 4);
        char key[8];
        std::snprintf(key, sizeof key, "0x%04X", SimFwGet16(entry, 0));
        SimFwSetStateNumber(&entries, key, word);
    }
    return SimFwSaveState(command->device, kConfigState, entries) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw10J63ChecksumCommand(SimFw10J63Command *command)
{
    const uint8_t operation = SimFwGet8(command->descriptor, 16);
    const std::vector<uint16_t> words = ShadowRamWords(command);
    const uint16_t expected = SimFw10J63Checksum(words.data(), SIM_FW10_J63_SR_WORDS);
    if (operation == kChecksumVerify) {
        // 0xBABA for a good checksum word, else what the words sum to.
        const uint16_t result = static_cast<uint16_t>(SIM_FW10_J63_CHECKSUM_GOOD - expected +
                                                      words[SIM_FW10_J63_SR_CHECKSUM]);
        SimFwPut16(command->descriptor, 18, result);
        return SIM_FW_RC_OK;
    }
    if (operation == kChecksumRecalculate) {
        uint8_t bytes[2];
        KepPutLe16(bytes, expected);
        WriteShadowRam(command, 2 * SIM_FW10_J63_SR_CHECKSUM, bytes, 2);
        return SIM_FW_RC_OK;
    }
    return SIM_FW_RC_EINVAL;
}

// Whether every written bank the activation names holds what the host's
// writes carried.
bool WrittenBanksAuthentic(SimFw10J63Command *command, const std::map<std::string, std::string> &state,
                           uint16_t flags)
{
    for (const Area &area : kAreas) {
        if ((flags & area.activateFlag) == 0 || SimFwStateNumber(state, area.written, 0) == 0) {
            continue;
        }
        uint32_t start = 0;
        uint32_t size = 0;
        if (!BankOf(command, area, false, &start, &size)) {
            return false;
        }
        SimDevice *device = command->device;
        const SimFwBankRead read = [device, start, size](uint32_t offset, uint8_t *data, uint32_t length) {
            return static_cast<uint64_t>(offset) + length <= size && ReadFlash(device, start + offset, data, length);
        };
        if (!SimFwBankDigestAuthentic(DigestOf(command, area), read)) {
            return false;
        }
    }
    return true;
}

uint16_t SimFw10J63WriteActivate(SimFw10J63Command *command)
{
    const uint16_t flags = static_cast<uint16_t>(SimFwGet8(command->descriptor, 18) << 8 |
                                                 SimFwGet8(command->descriptor, 19));
    if (!SimFw10J63HoldsNvm(command, true)) {
        return SIM_FW_RC_EACCES;
    }
    if (SimFwFaultCounted(command->device, "aci_activate_fail")) {
        return SIM_FW_RC_EIO; // refused: nothing is marked or committed
    }
    std::map<std::string, std::string> state = LoadState(command->device);
    bool pending = false;
    if ((flags & SIM_FW10_J63_ACTIVATE_REVERT) != 0) {
        // The revert drops what waits for the reset: the running banks stay.
        for (const Area &area : kAreas) {
            SimFwSetStateNumber(&state, area.written, 0);
            SimFwSetStateNumber(&state, area.activate, 0);
            SimFwBankDigestForget(&DigestOf(command, area));
        }
        SimFw10J63Of(command->fw)->shadowRamWrites.clear();
    } else {
        // A bank that fails its authentication is not activated, and
        // neither is anything else: the running banks stay.
        if (!WrittenBanksAuthentic(command, state, flags)) {
            return SIM_FW_RC_AUTHENTICATION_FAILED;
        }
        CommitShadowRam(command);
        if ((flags & kModuleFlags) != 0) {
            SimFwSetStateNumber(&state, kPreservation, SimFw10J63Preservation(flags));
        }
        for (const Area &area : kAreas) {
            if ((flags & area.activateFlag) != 0 && SimFwStateNumber(state, area.written, 0) != 0) {
                SimFwSetStateNumber(&state, area.written, 0);
                SimFwSetStateNumber(&state, area.activate, 1);
                SimFwBankDigestForget(&DigestOf(command, area));
            }
            pending = pending || SimFwStateNumber(state, area.activate, 0) != 0;
        }
    }
    (void)SimFwSaveState(command->device, kState, state);
    const bool empr = pending && !SimFwFaultSet(command->device, "aci_activate_no_empr");
    SimFwPut8(command->descriptor, 19, empr ? SIM_FW10_J63_ANSWER_EMPR_AVAILABLE : 0u);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63SaveFactorySettings(SimFw10J63Command *command)
{
    // The running PFA (its length word and TLVs) goes behind the Factory
    // Settings area's header; without an area there is nowhere to save it.
    const uint16_t pointer = ShadowRamWord(command, SIM_FW10_J63_SR_FACTORY_POINTER);
    const uint32_t units = ShadowRamWord(command, SIM_FW10_J63_SR_FACTORY_SIZE) & kFactorySizeMask;
    if (pointer == 0 || (pointer & 0x7FFFu) == 0x7FFFu || units == 0 || units == kFactorySizeMask) {
        return SIM_FW_RC_ENOENT;
    }
    if (!SimFw10J63HoldsNvm(command, true)) {
        return SIM_FW_RC_EACCES;
    }
    const uint32_t pfa = ShadowRamWord(command, SIM_FW10_J63_SR_PFA_POINTER);
    if (pfa == 0 || pfa >= SIM_FW10_J63_SR_WORDS) {
        return SIM_FW_RC_EINVAL;
    }
    const uint32_t length = ShadowRamWord(command, pfa);
    const uint64_t start = PointerBytes(pointer);
    const uint64_t saved = start + 2ull * SIM_FW10_J63_FACTORY_HEADER_WORDS;
    if (length == 0 || pfa + length > SIM_FW10_J63_SR_WORDS ||
        2ull * (SIM_FW10_J63_FACTORY_HEADER_WORDS + length) > units * kSector ||
        start + units * kSector > command->device->adapter->nvmSize) {
        return SIM_FW_RC_ENOSPC;
    }
    std::vector<uint16_t> words(length);
    for (uint32_t i = 0; i < length; i++) {
        words[i] = ShadowRamWord(command, pfa + i);
    }
    WriteWords(command->device, static_cast<uint32_t>(saved), words);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63EmpReset(SimFw10J63Command *command)
{
    SimDevice *device = command->device;
    if (SimFwFaultSet(device, "aci_empr_stuck")) {
        return SIM_FW_RC_OK; // taken, but the reset never happens
    }
    std::map<std::string, std::string> state = LoadState(device);
    ActivateModules(command, &state);
    SimFwSetStateNumber(&state, "empr_count", SimFwStateNumber(state, "empr_count", 0) + 1);
    (void)SimFwSaveState(device, kState, state);
    SimFw10J63Of(command->fw)->shadowRamWrites.clear();
    (void)SimFwDropNvmOwner(*device->adapter);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63PackageData(SimFw10J63Command *) { return SIM_FW_RC_OK; }

uint16_t SimFw10J63ComponentTable(SimFw10J63Command *command)
{
    if (command->buffer.empty()) {
        return SIM_FW_RC_EINVAL;
    }
    SimFwPut8(command->descriptor, 16, 0); // the component can be updated
    SimFwPut8(command->descriptor, 17, 0);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63Sanitize(SimFw10J63Command *command)
{
    if (SimFwGet8(command->descriptor, 16) != kSanitizeClean) {
        return SIM_FW_RC_EINVAL;
    }
    SimFwPut8(command->descriptor, 17, kSanitizeDone);
    return SIM_FW_RC_OK;
}
