// NVM commands of the simulated 100-gigabit firmware: reads of the shadow
// RAM, the flat flash, module banks and PFA modules; erase and update of a
// module's inactive bank (a write lands only after its erase), whose last
// piece, like the write activate, is refused when the bank's security
// revision is below the device's minimal one; shadow RAM updates with
// read-only words refused; the checksum; write activate with the pending
// banks; the EMP reset that switches them; sanitize.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "sim_fw100_board.h"
#include "sim_fw100_i.h"
#include "sim_fw100_portopt.h"
#include "sim_fw100_layout.h"
#include "sim_device.h"
#include "sim_fw_flash_faults.h"
#include "sim_fw_nvm_owner.h"

namespace {
const uint8_t kFlashOnly = 0x80;
const uint8_t kLastCommand = 0x01;
const uint16_t kActivateSrCommit = 0x100;
const uint16_t kActivateNvm = 0x08;
const uint16_t kActivateOrom = 0x10;
const uint16_t kActivateNetlist = 0x20;
const uint16_t kActivateRevert = 0x40;
// The module each activation bit names, by its pointer word.
const std::pair<uint16_t, uint16_t> kActivatedModules[] = {{kActivateNvm, SIM_FW100_SR_NVM_MODULE},
                                                           {kActivateOrom, SIM_FW100_SR_OROM_MODULE},
                                                           {kActivateNetlist, SIM_FW100_SR_NETLIST_MODULE}};
const uint8_t kResponseEmprEnabled = 0x01;
const uint8_t kResetLevelEmpr = 2;
const uint32_t kResetLevelMask = 0x3; // bits 1-0 of the update's flags byte
const uint8_t kSanitizeClean = 1;
const uint8_t kSanitizeDone = 0x03; // done and succeeded
const uint8_t kChecksumVerify = 1;
const uint8_t kChecksumRecalculate = 2;
// The preservation value of a write activate (bits 2-1 of its flags): what
// the EMP reset that switches to a new NVM bank keeps of the device's own
// data; the rest of the new shadow RAM is the new bank's.
//   2 (an ordinary update): the device's identity and its settings;
//   4 (an update of a device in recovery) and 6 (settings back to their
//     defaults): the identity alone, the settings the new bank's;
//   0 (no preservation): nothing, every word the new bank's.
const uint16_t kPreservationMask = 0x06;
const uint16_t kPreserveNothing = 0;
const uint16_t kPreserveSettings = 2;
// The PFA TLVs of the device's identity: its part number, serial number,
// LAN MAC table and VPD.
const uint16_t kIdentityTlvs[] = {SIM_FW100_TLV_PBA, SIM_FW100_TLV_SERIAL, SIM_FW100_TLV_LAN_MAC,
                                  SIM_FW100_TLV_VPD};
// The PFA TLVs of the settings the port tool changes (transmit balancing,
// the cage power overrides). A kept TLV lands where the new bank has the
// same TLV with the same length.
const uint16_t kSettingTlvs[] = {SIM_FW100_TLV_TX_BALANCING, SIM_FW100_TLV_CAGE_POWER};

// Shadow RAM words the firmware keeps to itself (pointers and device
// words): a write that touches one is refused with "operation not permitted".
const uint16_t kReadOnlyWords[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                   0x16, 0x132, 0x27, 0x28, 0x2F, 0x30, 0x31, 0x37, 0x38, 0x3A, 0x3B,
                                   0x3C, 0x3D, 0x3E, 0x40, 0x41, 0x42, 0x44, 0x48, 0x4D, 0x4E};

bool ReadOnlyWord(uint32_t word)
{
    for (uint16_t readOnly : kReadOnlyWords) {
        if (readOnly == word) {
            return true;
        }
    }
    return false;
}

struct Request {
    uint32_t offset;
    uint8_t flags;
    uint16_t module;
    uint32_t length;
};

Request Parse(const SimFw100Command *command)
{
    const uint8_t *d = command->descriptor;
    return {SimFwGet16(d, 16) | static_cast<uint32_t>(SimFwGet8(d, 18)) << 16, SimFwGet8(d, 19), SimFwGet16(d, 20),
            SimFwGet16(d, 22)};
}

bool Fits(uint32_t offset, uint32_t length, uint32_t size)
{
    return length > 0 && length <= SIM_FW100_SECTOR && offset % SIM_FW100_SECTOR + length <= SIM_FW100_SECTOR &&
           offset <= size && length <= size - offset;
}

// Whether the command's road holds the NVM for writing now: its grant is
// kept for the whole host, and another process may have taken the NVM once
// the grant ran out.
bool HoldsNvmForWrite(SimFw100Command *command)
{
    return SimFwNvmHeldBy(*command->device->adapter, SimFwAgentName(static_cast<uint32_t>(command->road)), true,
                          SimFw100NowMilliseconds());
}

// Bytes of a PFA module (0x130, 0x146): from the TLV's length word on.
bool TlvBytes(SimFw100 *firmware, uint16_t module, uint32_t *firstWord, uint32_t *size)
{
    uint32_t word = 0, length = 0;
    if (!SimFw100FindTlv(firmware, module, &word, &length)) {
        return false;
    }
    *firstWord = word + 1;
    *size = (length + 1) * 2;
    return true;
}

void ReadWords(SimFw100 *firmware, uint32_t firstWord, uint32_t offset, uint32_t length, uint8_t *out)
{
    for (uint32_t i = 0; i < length; i++) {
        uint16_t word = firmware->shadowRam[firstWord + (offset + i) / 2];
        out[i] = static_cast<uint8_t>((offset + i) % 2 == 0 ? word : word >> 8);
    }
}

void WriteWords(SimFw100 *firmware, uint32_t firstWord, uint32_t offset, uint32_t length, const uint8_t *in)
{
    for (uint32_t i = 0; i < length; i++) {
        uint16_t &word = firmware->shadowRam[firstWord + (offset + i) / 2];
        word = (offset + i) % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | in[i])
                                     : static_cast<uint16_t>((word & 0x00FF) | in[i] << 8);
    }
}

// The completion event of a write-road command, unless the
// no_completion_event switch swallows it.
void AnnounceCompletion(SimFw100Command *command)
{
    command->completionEvent = !SimFwFaultCounted(command->device, "no_completion_event");
}

uint16_t UpdateShadowRam(SimFw100Command *command, const Request &request)
{
    SimFw100 *firmware = command->firmware;
    if (!Fits(request.offset, request.length, SIM_FW100_SR_WORDS * 2) || command->buffer.size() < request.length) {
        return SIM_FW_RC_EINVAL;
    }
    for (uint32_t word = request.offset / 2; word <= (request.offset + request.length - 1) / 2; word++) {
        if (ReadOnlyWord(word)) {
            return SIM_FW_RC_EPERM;
        }
    }
    WriteWords(firmware, 0, request.offset, request.length, command->buffer.data());
    return SimFw100SaveShadowRam(firmware) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t UpdateTlv(SimFw100Command *command, const Request &request)
{
    uint32_t first = 0, size = 0;
    if (!TlvBytes(command->firmware, request.module, &first, &size)) {
        return SIM_FW_RC_ENOENT;
    }
    if (!Fits(request.offset, request.length, size) || command->buffer.size() < request.length) {
        return SIM_FW_RC_EINVAL;
    }
    WriteWords(command->firmware, first, request.offset, request.length, command->buffer.data());
    return SimFw100SaveShadowRam(command->firmware) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t UpdateModule(SimFw100Command *command, const Request &request, const SimFw100Module &module)
{
    SimFw100 *firmware = command->firmware;
    if (!Fits(request.offset, request.length, module.size) || command->buffer.size() < request.length) {
        return SIM_FW_RC_EINVAL;
    }
    if ((firmware->erasedBanks & (1u << module.index)) == 0) {
        return SIM_FW_RC_EIO; // the bank was not erased: the flash cannot take the data
    }
    firmware->writes++;
    if (SimFwFaultNth(command->device, "write_fail", firmware->writes)) {
        return SIM_FW_RC_EIO;
    }
    const uint32_t at = module.inactive + request.offset;
    std::vector<uint8_t> target(request.length);
    if (!SimFw100FlashRead(firmware, at, target.data(), request.length)) {
        return SIM_FW_RC_EIO;
    }
    // The write write_corrupt names lands damaged.
    std::vector<uint8_t> landing(command->buffer.begin(), command->buffer.begin() + request.length);
    if (SimFwFaultNth(command->device, "write_corrupt", firmware->writes)) {
        SimFwFlashDamage(landing.data(), request.length);
    }
    for (uint32_t i = 0; i < request.length; i++) {
        target[i] &= landing[i]; // programming only clears bits
    }
    if (!SimFw100FlashWrite(firmware, at, target.data(), request.length)) {
        return SIM_FW_RC_EIO;
    }
    SimFwBankDigestAdd(&firmware->bankDigests[module.index], request.offset, command->buffer.data(), request.length);
    SimFwKillAfterWrite(command->device, firmware->writes);
    if (SimFwFaultNth(command->device, "power_cut_write", firmware->writes)) {
        firmware->powerCut = true;
        (void)SimFwDropNvmOwner(*command->device->adapter); // the firmware that kept the grant lost its power
        return SIM_FW_RC_OK;
    }
    // With its last piece the bank is whole: the firmware checks its security
    // revision before it takes it as the module's update.
    if ((request.flags & kLastCommand) != 0) {
        const uint16_t revision = SimFw100CheckUpdateRevision(firmware, request.module);
        if (revision != SIM_FW_RC_OK) {
            return revision;
        }
    }
    if ((request.flags & kLastCommand) != 0 && request.module == SIM_FW100_SR_NVM_MODULE) {
        firmware->resetLevel = kResetLevelEmpr;
        SimFw100SaveState(firmware);
        SimFwPut8(command->descriptor, 19, static_cast<uint8_t>((request.flags & ~kResetLevelMask) | kResetLevelEmpr));
    }
    return SIM_FW_RC_OK;
}

// The shadow RAM copy inside an NVM bank, when it holds a valid one.
bool BankShadowRam(SimFw100 *firmware, uint32_t bank, std::vector<uint16_t> *sr)
{
    std::vector<uint8_t> bytes(SIM_FW100_SR_WORDS * 2);
    const uint32_t copy = SimFw100CssLayoutOf(firmware->device->adapter->deviceId).shadowRamCopy;
    if (!SimFw100FlashRead(firmware, bank + copy, bytes.data(), SIM_FW100_SR_WORDS * 2) ||
        (bytes[0] & SIM_FW100_SR_VALID_MASK) != SIM_FW100_SR_VALID) {
        return false;
    }
    *sr = SimFw100WordsOf(bytes);
    return true;
}

using KeptTlvs = std::vector<std::pair<uint16_t, std::vector<uint16_t>>>;

// The data words of the TLVs of Types the running shadow RAM holds.
template <size_t Count>
KeptTlvs DeviceTlvs(SimFw100 *firmware, const uint16_t (&types)[Count])
{
    KeptTlvs kept;
    for (uint16_t type : types) {
        uint32_t word = 0, length = 0;
        if (SimFw100FindTlv(firmware, type, &word, &length) && word + 2 + length <= firmware->shadowRam.size()) {
            auto first = firmware->shadowRam.begin() + word + 2;
            kept.push_back({type, std::vector<uint16_t>(first, first + length)});
        }
    }
    return kept;
}

// Puts the device's TLVs into the running shadow RAM where it has the same
// TLV with the same length.
void KeepTlvs(SimFw100 *firmware, const KeptTlvs &tlvs)
{
    for (const auto &[type, data] : tlvs) {
        uint32_t word = 0, length = 0;
        if (SimFw100FindTlv(firmware, type, &word, &length) && length == data.size() &&
            word + 2 + length <= firmware->shadowRam.size()) {
            std::copy(data.begin(), data.end(), firmware->shadowRam.begin() + word + 2);
        }
    }
}

// The EMP reset's bank switch: the running shadow RAM starts again from the
// flash; when the NVM bank switches, from the shadow RAM copy the new NVM
// bank carries (with the device's module layout, and the device's identity
// and settings as the activation's preservation value keeps them). The activated bank bits flip, the
// checksum is made right, and the result is the valid flash copy.
void SwitchBanks(SimFw100 *firmware)
{
    SimFw100Module nvm;
    bool nvmFound = SimFw100FindModule(firmware, SIM_FW100_SR_NVM_MODULE, &nvm);
    // The identity and settings as the device runs them, before the reset
    // drops what was not committed to the flash.
    const KeptTlvs identity = DeviceTlvs(firmware, kIdentityTlvs);
    const KeptTlvs settings = DeviceTlvs(firmware, kSettingTlvs);
    SimFw100ReloadShadowRam(firmware);
    if (SimFw100ValidSrCopy(firmware) < 0 || firmware->pendingBanks == 0) {
        return;
    }
    std::vector<uint16_t> &sr = firmware->shadowRam;
    uint16_t control = static_cast<uint16_t>(sr[SIM_FW100_SR_CONTROL] ^ firmware->pendingBanks);
    std::vector<uint16_t> layout(sr.begin() + SIM_FW100_SR_NVM_MODULE, sr.begin() + SIM_FW100_SR_NETLIST_MODULE + 2);
    std::vector<uint16_t> fresh;
    bool nvmSwitches = nvmFound && (firmware->pendingBanks & SIM_FW100_BANK_NVM) != 0;
    if (nvmSwitches && BankShadowRam(firmware, nvm.inactive, &fresh)) {
        sr = fresh;
        std::copy(layout.begin(), layout.end(), sr.begin() + SIM_FW100_SR_NVM_MODULE);
        if (firmware->preservation != kPreserveNothing) {
            KeepTlvs(firmware, identity);
        }
        if (firmware->preservation == kPreserveSettings) {
            KeepTlvs(firmware, settings);
        }
    }
    sr[SIM_FW100_SR_CONTROL] = control;
    sr[SIM_FW100_SR_CHECKSUM] = SimFw100ShadowRamChecksum(sr);
    SimFw100CommitShadowRam(firmware);
}
} // namespace

uint16_t SimFw100ReadNvm(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    Request request = Parse(command);
    if (!SimFw100LoadFlash(firmware) || command->buffer.size() < request.length) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *out = command->buffer.data();
    // Module 0 without the flash-only bit reads the running shadow RAM where
    // it lies; beyond the shadow RAM there is only the flash to read.
    if (request.module == 0 && (request.flags & kFlashOnly) == 0 && request.offset < SIM_FW100_SR_WORDS * 2) {
        if (!Fits(request.offset, request.length, SIM_FW100_SR_WORDS * 2)) {
            return SIM_FW_RC_EINVAL;
        }
        ReadWords(firmware, 0, request.offset, request.length, out);
    } else if (request.module == 0) {
        if (!Fits(request.offset, request.length, SimFw100FlashSize(firmware)) ||
            !SimFw100FlashRead(firmware, request.offset, out, request.length)) {
            return SIM_FW_RC_EINVAL; // past the end of the flash
        }
    } else if (request.module == SIM_FW100_TLV_MIN_SREV || request.module == SIM_FW100_TLV_MIN_SREV_FACTORY) {
        uint32_t first = 0, size = 0;
        if (!TlvBytes(firmware, request.module, &first, &size)) {
            return SIM_FW_RC_ENOENT;
        }
        if (!Fits(request.offset, request.length, size)) {
            return SIM_FW_RC_EINVAL;
        }
        ReadWords(firmware, first, request.offset, request.length, out);
    } else {
        SimFw100Module module;
        if (!SimFw100FindModule(firmware, request.module, &module)) {
            return SIM_FW_RC_ENOENT;
        }
        if (!Fits(request.offset, request.length, module.size)) {
            return SIM_FW_RC_EINVAL;
        }
        if (!SimFw100FlashRead(firmware, module.active + request.offset, out, request.length)) {
            return SIM_FW_RC_EIO;
        }
    }
    command->answerLength = request.length;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100EraseNvm(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    uint16_t moduleId = SimFwGet16(command->descriptor, 20);
    SimFw100Module module;
    if (!SimFw100LoadFlash(firmware) || !SimFw100FindModule(firmware, moduleId, &module)) {
        return SIM_FW_RC_ENOENT;
    }
    if (SimFwGet16(command->descriptor, 22) != SimFw100SrWord(firmware, moduleId + 1u)) {
        return SIM_FW_RC_EINVAL;
    }
    if (!HoldsNvmForWrite(command)) {
        return SIM_FW_RC_EACCES;
    }
    AnnounceCompletion(command);
    firmware->erases++;
    // A refused erase leaves the bank as it was.
    if (SimFwFaultNth(command->device, "erase_fail", firmware->erases)) {
        return SIM_FW_RC_EIO;
    }
    std::vector<uint8_t> erased(module.size, 0xFF);
    // A power cut during the erase leaves the bank partly erased (its first
    // half of sectors), not open for writes, and nothing answers any more.
    if (!firmware->powerCut && SimFwFaultNth(command->device, "power_cut_erase", firmware->erases)) {
        const uint32_t sectors = module.size / SIM_FW100_SECTOR;
        const uint32_t part = sectors > 1 ? sectors / 2 * SIM_FW100_SECTOR : module.size / 2;
        (void)SimFw100FlashWrite(firmware, module.inactive, erased.data(), part);
        firmware->powerCut = true;
        (void)SimFwDropNvmOwner(*command->device->adapter);
        return SIM_FW_RC_OK;
    }
    firmware->erasedBanks |= 1u << module.index;
    SimFwBankDigestStart(&firmware->bankDigests[module.index]);
    bool stored = SimFw100FlashWrite(firmware, module.inactive, erased.data(), module.size) &&
                  SimFw100SaveState(firmware);
    return stored ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100UpdateNvm(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    Request request = Parse(command);
    if (!SimFw100LoadFlash(firmware)) {
        return SIM_FW_RC_EIO;
    }
    if (!HoldsNvmForWrite(command)) {
        return SIM_FW_RC_EACCES;
    }
    AnnounceCompletion(command);
    if (request.module == 0) {
        return UpdateShadowRam(command, request);
    }
    if (request.module == SIM_FW100_TLV_MIN_SREV || request.module == SIM_FW100_TLV_MIN_SREV_FACTORY) {
        return UpdateTlv(command, request);
    }
    SimFw100Module module;
    if (!SimFw100FindModule(firmware, request.module, &module)) {
        return SIM_FW_RC_ENOENT;
    }
    return UpdateModule(command, request, module);
}

uint16_t SimFw100Checksum(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    if (!SimFw100LoadFlash(firmware)) {
        return SIM_FW_RC_EIO;
    }
    uint8_t action = SimFwGet8(command->descriptor, 16);
    uint16_t wanted = SimFw100ShadowRamChecksum(firmware->shadowRam);
    uint16_t &stored = firmware->shadowRam[SIM_FW100_SR_CHECKSUM];
    if (action == kChecksumRecalculate) {
        stored = wanted;
        return SimFw100SaveShadowRam(firmware) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
    }
    if (action != kChecksumVerify) {
        return SIM_FW_RC_EINVAL;
    }
    // The sum of the checked words plus the stored checksum: 0xBABA when valid.
    SimFwPut16(command->descriptor, 18,
               static_cast<uint16_t>(SIM_FW100_CHECKSUM_TARGET - wanted +
                                     SimFw100CheckedChecksumWord(firmware, stored)));
    return SIM_FW_RC_OK;
}

namespace {
// Whether the inactive bank of a module (by its pointer word) holds what the
// host's writes since its erase carried.
bool BankAuthentic(SimFw100 *firmware, uint16_t moduleId)
{
    SimFw100Module module;
    if (!SimFw100FindModule(firmware, moduleId, &module) || module.index >= 3) {
        return true;
    }
    const SimFwBankRead read = [firmware, module](uint32_t offset, uint8_t *data, uint32_t length) {
        return static_cast<uint64_t>(offset) + length <= module.size &&
               SimFw100FlashRead(firmware, module.inactive + offset, data, length);
    };
    return SimFwBankDigestAuthentic(firmware->bankDigests[module.index], read);
}
} // namespace

uint16_t SimFw100WriteActivate(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    if (!SimFw100LoadFlash(firmware)) {
        return SIM_FW_RC_EIO;
    }
    const uint8_t *d = command->descriptor;
    uint16_t flags = static_cast<uint16_t>(SimFwGet8(d, 18) << 8 | SimFwGet8(d, 19));
    AnnounceCompletion(command);
    // The shadow RAM reaches the flash on its own activation value, and on an
    // activation that names no module.
    const uint16_t moduleBits = kActivateNvm | kActivateOrom | kActivateNetlist | kActivateRevert;
    // A bank whose security revision the device refuses is not activated,
    // and neither is anything else the activation names.
    // So is a bank that fails its authentication (it does not hold what the
    // host's writes carried).
    if ((flags & kActivateRevert) == 0) {
        for (const auto &[bit, module] : kActivatedModules) {
            const uint16_t revision =
                (flags & bit) != 0 ? SimFw100CheckUpdateRevision(firmware, module) : SIM_FW_RC_OK;
            if (revision != SIM_FW_RC_OK) {
                return revision;
            }
            if ((flags & bit) != 0 && !BankAuthentic(firmware, module)) {
                return SIM_FW_RC_AUTHENTICATION_FAILED;
            }
        }
    }
    bool commit = (flags & kActivateSrCommit) != 0 || (flags & moduleBits) == 0;
    if (commit && !SimFw100CommitShadowRam(firmware)) {
        return SIM_FW_RC_EIO;
    }
    if ((flags & moduleBits) != 0) {
        firmware->preservation = flags & kPreservationMask;
    }
    if ((flags & kActivateRevert) != 0) {
        firmware->pendingBanks = 0;
        for (SimFwBankDigest &digest : firmware->bankDigests) {
            SimFwBankDigestForget(&digest);
        }
    } else {
        firmware->pendingBanks |= ((flags & kActivateNvm) != 0 ? SIM_FW100_BANK_NVM : 0u) |
                                  ((flags & kActivateOrom) != 0 ? SIM_FW100_BANK_OROM : 0u) |
                                  ((flags & kActivateNetlist) != 0 ? SIM_FW100_BANK_NETLIST : 0u);
    }
    bool empr = (firmware->pendingBanks & SIM_FW100_BANK_NVM) != 0;
    SimFwPut8(command->descriptor, 19, empr ? kResponseEmprEnabled : 0);
    return SimFw100SaveState(firmware) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100SaveFactorySettings(SimFw100Command *) { return SIM_FW_RC_OK; }

uint16_t SimFw100EmpResetCommand(SimFw100Command *command)
{
    if (!SimFw100LoadFlash(command->firmware)) {
        return SIM_FW_RC_EIO;
    }
    SimFw100EmpReset(command->firmware);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100Sanitize(SimFw100Command *command)
{
    if (SimFwGet8(command->descriptor, 16) != kSanitizeClean) {
        return SIM_FW_RC_EINVAL;
    }
    SimFwPut8(command->descriptor, 17, kSanitizeDone);
    return SIM_FW_RC_OK;
}

void SimFw100EmpReset(SimFw100 *firmware)
{
    if (SimFw100LoadFlash(firmware)) {
        SwitchBanks(firmware);
    }
    firmware->erasedBanks = 0;
    for (SimFwBankDigest &digest : firmware->bankDigests) {
        SimFwBankDigestForget(&digest);
    }
    firmware->pendingBanks = 0;
    firmware->resetLevel = 0;
    firmware->preservation = 0;
    SimFw100SaveState(firmware);
    // The reset also applies the firmware's pending port configuration.
    SimFw100ApplyPendingPortOption(firmware->device);
    for (auto &resource : firmware->resources) {
        resource = SimFw100Resource();
    }
    (void)SimFwDropNvmOwner(*firmware->device->adapter); // the reset ends every agent's NVM grant
    firmware->ddp = SimFw100Ddp(); // the downloaded package is gone: the NVM's package runs
    SimFw100SwitchReset(firmware);
    firmware->sched = SimFw100Sched(); // the scheduler tree starts again from the default topology
    firmware->txTopo = SimFw100TxTopo();
    firmware->resetBusyReads = SIM_FW100_RESET_BUSY_READS;
    std::fill(std::begin(firmware->csrWindow), std::end(firmware->csrWindow), 0u);
    firmware->csrWindow[0] = SIM_FW100_CSR_FREE;
}

std::vector<SimFwKeptTlv> SimFw100KeptTlvs(void)
{
    constexpr uint32_t kPbaLengthWord = 1;
    std::vector<SimFwKeptTlv> tlvs;
    for (uint16_t type : kIdentityTlvs) {
        if (type != SIM_FW100_TLV_VPD) {
            tlvs.push_back({type, type == SIM_FW100_TLV_PBA ? kPbaLengthWord : 0});
        }
    }
    for (uint16_t type : kSettingTlvs) {
        tlvs.push_back({type, 0});
    }
    return tlvs;
}
