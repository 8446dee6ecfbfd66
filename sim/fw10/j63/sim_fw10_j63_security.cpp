// The J63 firmware's security side: its fuse commands (0xDD00 program,
// 0xDD01 read, on the fuse emulation the families share), the NVM
// management capability that says whether the security-revision check is
// turned off and whether the netlist is authenticated (the
// sec_rev_disabled and netlist_auth switches), and the Factory Settings
// area of the default flash with its EOM marker and its copy of the
// netlist minimum-security-revision TLV.
#include <vector>

#include "kepbytes.h"
#include "sim_fw10_j63_i.h"
#include "sim_fw_fuses.h"

namespace {
// NVM management capability bits.
constexpr uint32_t kSecurityCheckDisabled = 0x01u;
constexpr uint32_t kUnifiedUpdate = 0x08u; // package data and component table taken
constexpr uint32_t kNetlistAuthentication = 0x20u;
// The Factory Settings area: one 4 KiB unit; a 16-word header whose word 2
// is the EOM marker, then a block of the PFA form (a word the readers skip,
// then TLVs).
constexpr uint32_t kUnit = 4096u;
constexpr uint16_t kPointerInUnits = 0x8000u;
constexpr uint32_t kHeaderWords = 16u;
constexpr uint32_t kEomMarkerWord = 2u;

// The minimums of a TLV: the validity bit and the first of its two words,
// counted from the TLV's length word.
struct Minimum {
    uint16_t validBit;
    uint32_t word;
};
const Minimum kNvmAndOrom[] = {{0x1, 2}, {0x2, 4}};
const Minimum kNetlist[] = {{0x1, 2}};

uint32_t Value32(const std::vector<uint8_t> &bytes, uint32_t word)
{
    return KepGetLe32(bytes.data() + 2 * word);
}
} // namespace

uint16_t SimFw10J63ProgramFuseBits(SimFw10J63Command *command)
{
    return SimFwProgramFuses(command->device, command->descriptor, command->buffer);
}

uint16_t SimFw10J63ReadFuseBits(SimFw10J63Command *command)
{
    return SimFwReadFuses(command->device, command->descriptor, &command->buffer, &command->answerLength);
}

uint32_t SimFw10J63NvmManagementCaps(const SimDevice *device)
{
    return (SimFwFaultSet(device, "sec_rev_disabled") ? kSecurityCheckDisabled : 0u) |
           (SimFwFaultSet(device, "aci_unified_update") ? kUnifiedUpdate : 0u) |
           (SimFwFaultSet(device, "netlist_auth") ? kNetlistAuthentication : 0u);
}

bool SimFw10J63LowersMinimum(uint16_t module, const std::vector<uint8_t> &before, const std::vector<uint8_t> &after)
{
    constexpr uint32_t kValidityWord = 1;
    const bool netlist = module == SIM_FW10_J63_MODULE_NETLIST_MIN_SREV;
    const Minimum *first = netlist ? kNetlist : kNvmAndOrom;
    const size_t count = netlist ? 1 : 2;
    const uint16_t validBefore = KepGetLe16(before.data() + 2 * kValidityWord);
    const uint16_t validAfter = KepGetLe16(after.data() + 2 * kValidityWord);
    for (size_t i = 0; i < count; i++) {
        const Minimum &m = first[i];
        if (2 * (m.word + 2) > before.size() || (validBefore & m.validBit) == 0) {
            continue;
        }
        if ((validAfter & m.validBit) == 0 || Value32(after, m.word) < Value32(before, m.word)) {
            return true;
        }
    }
    return false;
}

bool SimFw10J63HasFactorySettings(const SimAdapter &adapter)
{
    return adapter.nvmSize >= SIM_FW10_J63_FACTORY_SETTINGS + kUnit;
}

void SimFw10J63FactorySettingsWords(const SimAdapter &adapter, uint16_t *words)
{
    if (SimFw10J63HasFactorySettings(adapter)) {
        words[SIM_FW10_J63_SR_FACTORY_POINTER] =
            static_cast<uint16_t>(kPointerInUnits | SIM_FW10_J63_FACTORY_SETTINGS / kUnit);
        words[SIM_FW10_J63_SR_FACTORY_SIZE] = 1;
    }
}

void SimFw10J63PutFactorySettings(const SimAdapter &adapter, std::string *flash)
{
    if (!SimFw10J63HasFactorySettings(adapter)) {
        return;
    }
    std::vector<uint16_t> words(kHeaderWords, 0);
    words[kEomMarkerWord] = SIM_FW10_J63_EOM_MARKER;
    // The block: its length word, then the factory netlist minimum (valid, 0).
    const std::vector<uint16_t> block = {4, SIM_FW10_J63_TLV_NETLIST_MIN_SREV, 3, 0x1, 0, 0};
    words.insert(words.end(), block.begin(), block.end());
    uint8_t *area = reinterpret_cast<uint8_t *>(&(*flash)[SIM_FW10_J63_FACTORY_SETTINGS]);
    for (size_t i = 0; i < words.size(); i++) {
        KepPutLe16(area + 2 * i, words[i]);
    }
}
