// The simulated 100-gigabit firmware's security commands: the security
// revision control (read a module's current and minimal revision, raise the
// minimal one), root-of-trust key revocation, fuse bits with the
// end-of-manufacturing step (the fuse emulation both families share,
// sim_fw_fuses.h), and the SPDM URL and certificate slots.
//
// Minimal revisions live in the NVM (the PFA TLVs 0x130 for the NVM and
// option ROM, 0x146 for the netlist) or, on an adapter described with
// "srev_location = fuses", in fuses. Fuses, revoked keys and raised
// revisions are persisted in state/<adapter>/security.txt and never go
// back: a lower revision, a second revocation or a second end of
// manufacturing is refused.
#include <algorithm>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw100_i.h"
#include "sim_fw100_layout.h"
#include "sim_fw_fuses.h"
#include "sim_host.h"

namespace {

const char kStateFile[] = "security.txt";
const char kOemStructureFile[] = "oem_rot_revocation.bin";

// Revision control flags: bits 4-3 the module, bits 1-0 the operation.
const uint8_t kModuleShift = 3;
const uint8_t kModuleMask = 0x3;
const uint8_t kOperationMask = 0x3;
const uint8_t kOperationRead = 0;
const uint8_t kOperationSet = 1;
const uint8_t kOperationRaise = 3;
const uint8_t kLocationNvm = 0x04; // answer flag: the minimal revision is kept in the NVM

// Root-of-trust revocation sub-commands and sizes.
const uint8_t kRotRead = 2;
const uint8_t kRotRevokeSigning = 6;
const uint8_t kRotApplyOem = 7;
const uint32_t kRotStructureSize = 38;
const uint32_t kOemStructureSize = 3476;
const uint32_t kOemApplyOffset = 3436;

const uint32_t kSpdmSlots = 4;
const uint32_t kSpdmCertMax = 4096;

struct SrevModule {
    const char *key;     // state key of the fused minimal revision
    uint16_t pointer;    // shadow RAM pointer word of the module
    bool cssAtEnd;       // its security header ends the module
    uint16_t tlv;        // TLV of its minimal revision in the NVM
    uint16_t validFlag;  // flag word bit of that minimal revision
    uint32_t valueWord;  // first of its two words in the TLV
    bool checkedOnUpdate; // an update's bank below the minimal revision is refused
};

// The firmware checks a netlist's revision only with netlist authentication,
// which only the W27 devices' capabilities report (SimFw100AuthenticatesNetlist);
// its revision check is never turned off (the security capability does not
// report it disabled).
const SrevModule kModules[] = {
    {"fuse_min_nvm", SIM_FW100_SR_NVM_MODULE, false, SIM_FW100_TLV_MIN_SREV, 0x1, 1, true},
    {"fuse_min_orom", SIM_FW100_SR_OROM_MODULE, true, SIM_FW100_TLV_MIN_SREV, 0x2, 3, true},
    {"fuse_min_netlist", SIM_FW100_SR_NETLIST_MODULE, true, SIM_FW100_TLV_MIN_SREV_FACTORY, 0x1, 1, false},
};

// Module field of the flags: 1 NVM, 2 option ROM, 3 netlist.
const SrevModule *ModuleOf(uint8_t flags)
{
    uint32_t field = (flags >> kModuleShift) & kModuleMask;
    return field == 0 ? nullptr : &kModules[field - 1];
}

// The revision in the security header of a bank of the module.
bool BankSrev(SimFw100 *firmware, const SrevModule &m, const SimFw100Module &module, uint32_t bank, uint32_t *srev)
{
    const uint32_t cssSize = SimFw100CssLayoutOf(firmware->device->adapter->deviceId).size;
    uint32_t header = m.cssAtEnd ? bank + module.size - cssSize : bank;
    uint8_t bytes[4] = {};
    if (!SimFw100FlashRead(firmware, header + SIM_FW100_CSS_SREV, bytes, sizeof bytes)) {
        return false;
    }
    *srev = SimFwGet32(bytes, 0);
    return true;
}

// The current revision: the security header's revision of the active bank.
bool CurrentSrev(SimFw100 *firmware, const SrevModule &m, uint32_t *srev)
{
    SimFw100Module module;
    return SimFw100FindModule(firmware, m.pointer, &module) && BankSrev(firmware, m, module, module.active, srev);
}

// The minimal revision kept in the NVM (0 while its TLV does not mark it valid).
bool NvmMinimal(SimFw100 *firmware, const SrevModule &m, uint32_t *minimal, uint32_t *tlvWord)
{
    uint32_t word = 0, length = 0;
    if (!SimFw100FindTlv(firmware, m.tlv, &word, &length) || length < m.valueWord + 2) {
        return false;
    }
    const std::vector<uint16_t> &sr = firmware->shadowRam;
    const uint32_t value = word + 2;
    *tlvWord = value;
    *minimal = (sr[value] & m.validFlag) == 0 ? 0
                                              : static_cast<uint32_t>(sr[value + m.valueWord + 1]) << 16 |
                                                    sr[value + m.valueWord];
    return true;
}

// Writes a minimal revision into the NVM's TLV; the firmware stores it in
// the flash at once unless the running shadow RAM holds changes waiting for
// their activation, which it then joins.
bool StoreNvmMinimal(SimFw100 *firmware, const SrevModule &m, uint32_t tlvWord, uint32_t minimal)
{
    std::vector<uint16_t> &sr = firmware->shadowRam;
    sr[tlvWord] = static_cast<uint16_t>(sr[tlvWord] | m.validFlag);
    sr[tlvWord + m.valueWord] = static_cast<uint16_t>(minimal);
    sr[tlvWord + m.valueWord + 1] = static_cast<uint16_t>(minimal >> 16);
    sr[SIM_FW100_SR_CHECKSUM] = SimFw100ShadowRamChecksum(sr);
    return firmware->shadowRamDirty ? SimFw100SaveShadowRam(firmware) : SimFw100CommitShadowRam(firmware);
}


} // namespace

uint16_t SimFw100CtrlSrev(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    if (!SimFw100LoadFlash(firmware)) {
        return SIM_FW_RC_EIO;
    }
    const uint8_t flags = SimFwGet8(command->descriptor, 16);
    const uint8_t operation = flags & kOperationMask;
    const SrevModule *module = ModuleOf(flags);
    if (module == nullptr || (operation != kOperationRead && operation != kOperationSet && operation != kOperationRaise)) {
        return SIM_FW_RC_EINVAL;
    }
    uint32_t current = 0;
    if (!CurrentSrev(firmware, *module, &current)) {
        return SIM_FW_RC_ENOENT;
    }
    const bool inFuses = command->device->adapter->srevInFuses;
    auto state = SimFwLoadState(command->device, kStateFile);
    uint32_t minimal = 0;
    uint32_t tlvWord = 0;
    if (inFuses) {
        minimal = static_cast<uint32_t>(SimFwStateNumber(state, module->key, 0));
    } else if (!NvmMinimal(firmware, *module, &minimal, &tlvWord)) {
        return SIM_FW_RC_ENOENT;
    }
    if (operation != kOperationRead) {
        const uint32_t wanted = operation == kOperationRaise ? current : SimFwGet32(command->descriptor, 20);
        // A minimal revision never goes down, nor above the revision the module carries.
        if (wanted < minimal) {
            return SIM_FW_RC_EPERM;
        }
        if (wanted > current) {
            return SIM_FW_RC_EINVAL;
        }
        if (inFuses) {
            SimFwSetStateNumber(&state, module->key, wanted);
            if (!SimFwSaveState(command->device, kStateFile, state)) {
                return SIM_FW_RC_EIO;
            }
        } else if (!StoreNvmMinimal(firmware, *module, tlvWord, wanted)) {
            return SIM_FW_RC_EIO;
        }
        minimal = wanted;
    }
    SimFwPut8(command->descriptor, 16, static_cast<uint8_t>((flags & ~kLocationNvm) | (inFuses ? 0 : kLocationNvm)));
    SimFwPut32(command->descriptor, 20, minimal);
    SimFwPut32(command->descriptor, 24, current);
    command->completionEvent = true;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100CheckUpdateRevision(SimFw100 *firmware, uint16_t moduleId)
{
    const SrevModule *m = nullptr;
    for (const SrevModule &candidate : kModules) {
        const bool netlist = candidate.pointer == SIM_FW100_SR_NETLIST_MODULE;
        const bool checked =
            candidate.checkedOnUpdate || (netlist && SimFw100AuthenticatesNetlist(firmware->device->adapter->deviceId));
        m = candidate.pointer == moduleId && checked ? &candidate : m;
    }
    SimFw100Module module;
    if (m == nullptr || !SimFw100FindModule(firmware, moduleId, &module)) {
        return SIM_FW_RC_OK;
    }
    uint32_t srev = 0;
    if (!BankSrev(firmware, *m, module, module.inactive, &srev)) {
        return SIM_FW_RC_EIO;
    }
    uint32_t minimal = 0;
    uint32_t tlvWord = 0;
    if (firmware->device->adapter->srevInFuses) {
        minimal = static_cast<uint32_t>(SimFwStateNumber(SimFwLoadState(firmware->device, kStateFile), m->key, 0));
    } else if (!NvmMinimal(firmware, *m, &minimal, &tlvWord)) {
        minimal = 0; // an NVM without the TLV keeps no minimal revision
    }
    return srev < minimal ? SIM_FW_RC_SVN_PROHIBITED : SIM_FW_RC_OK;
}

uint16_t SimFw100OemRotRevocation(SimFw100Command *command)
{
    if (command->buffer.size() != kOemStructureSize) {
        return SIM_FW_RC_EINVAL;
    }
    return SimFwWriteStateBytes(command->device, kOemStructureFile, command->buffer) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100RotRevocation(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    if (!SimFw100LoadFlash(firmware)) {
        return SIM_FW_RC_EIO;
    }
    if (command->buffer.size() != kRotStructureSize) {
        return SIM_FW_RC_EINVAL;
    }
    auto state = SimFwLoadState(command->device, kStateFile);
    const uint8_t sub = SimFwGet8(command->descriptor, 16);
    if (sub == kRotApplyOem) {
        std::vector<uint8_t> oem;
        if (!SimFwReadStateBytes(command->device, kOemStructureFile, &oem) || oem.size() != kOemStructureSize) {
            return SIM_FW_RC_ENOENT;
        }
        if (!std::equal(command->buffer.begin(), command->buffer.end(), oem.begin() + kOemApplyOffset)) {
            return SIM_FW_RC_EINVAL;
        }
        if (SimFwStateNumber(state, "oem_rot_revoked", 0) != 0) {
            return SIM_FW_RC_EPERM;
        }
        SimFwSetStateNumber(&state, "oem_rot_revoked", 1);
        return SimFwSaveState(command->device, kStateFile, state) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
    }
    if (sub != kRotRead && sub != kRotRevokeSigning) {
        return SIM_FW_RC_EINVAL;
    }
    // The signing structure is the NVM's; an NVM without one has nothing to revoke.
    uint32_t word = 0, length = 0;
    if (!SimFw100FindTlv(firmware, SIM_FW100_TLV_ROT_REVOCATION, &word, &length) ||
        length * 2 < kRotStructureSize) {
        return SIM_FW_RC_ENOENT;
    }
    std::vector<uint16_t> words(firmware->shadowRam.begin() + word + 2,
                                firmware->shadowRam.begin() + word + 2 + kRotStructureSize / 2);
    std::vector<uint8_t> structure = SimFw100BytesOf(words);
    if (sub == kRotRead) {
        command->buffer = structure;
        command->answerLength = kRotStructureSize;
        return SIM_FW_RC_OK;
    }
    if (command->buffer != structure) {
        return SIM_FW_RC_EINVAL;
    }
    if (SimFwStateNumber(state, "sigrot_revoked", 0) != 0) {
        return SIM_FW_RC_EPERM;
    }
    SimFwSetStateNumber(&state, "sigrot_revoked", 1);
    return SimFwSaveState(command->device, kStateFile, state) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100ProgramFuseBits(SimFw100Command *command)
{
    return SimFwProgramFuses(command->device, command->descriptor, command->buffer);
}

uint16_t SimFw100ReadFuseBits(SimFw100Command *command)
{
    return SimFwReadFuses(command->device, command->descriptor, &command->buffer, &command->answerLength);
}

uint16_t SimFw100GetSpdmUrl(SimFw100Command *command)
{
    const std::string url = "https://certificates.simhost.invalid/" + command->device->adapter->name;
    if (command->buffer.size() < url.size() + 1) {
        return SIM_FW_RC_ENOSPC;
    }
    std::copy(url.begin(), url.end(), command->buffer.begin());
    command->buffer[url.size()] = 0;
    command->answerLength = static_cast<uint32_t>(url.size());
    SimFwDescSetDataLength(command->descriptor, static_cast<uint16_t>(url.size()));
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ProgramSpdmCert(SimFw100Command *command)
{
    const uint32_t slot = SimFwGet8(command->descriptor, 16);
    if (slot >= kSpdmSlots || command->buffer.empty() || command->buffer.size() > kSpdmCertMax) {
        return SIM_FW_RC_EINVAL;
    }
    const std::string name = "spdm_cert" + std::to_string(slot) + ".bin";
    return SimFwWriteStateBytes(command->device, name.c_str(), command->buffer) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}
