// The J47 family's NVM configuration commands.
// 0x3A writes feature configuration (byte 4 kind 0: the table behind Shadow
// RAM word 0x49, its length word first, then ID and value word pairs up to
// an ID of 0xFFFF) or immediate fields (kind 1: the table behind word 0x4E,
// its size word first, then ID and value pairs). The entries (4 bytes each:
// ID and value, big-endian) lie in the mailbox RAM from byte 12, their byte
// count in bytes 8-9; each must name an ID the table holds, else nothing
// changes and the answer is status 2. The values go into the running Shadow
// RAM with its checksum word, committed to the flash.
// 0x3B raises the minimum security revisions (words 0x48/0x49 of the option
// ROM, 0x46/0x47 of the PHY firmware, 0x4A/0x4B of the firmware, low half
// first) to the revisions of the running signed modules, in the same way.
// 0x3C answers the host's `srev_opt_in` in bit 0 of reply byte 4.
#include <vector>

#include "sim_fw10_hostif_flash_i.h"

namespace {
constexpr uint32_t kFeatureTableWord = 0x49;
constexpr uint32_t kImmediateTableWord = 0x4E;
constexpr uint16_t kNoTable = 0x7FFF;      // the low 15 bits all ones
constexpr uint16_t kUnitPointer = 0x8000;  // the pointer counts 4 KiB units
constexpr uint32_t kUnitWords = 2048;
constexpr uint16_t kEndOfEntries = 0xFFFF;
constexpr uint8_t kKindFeature = 0;
constexpr uint8_t kKindImmediate = 1;
constexpr uint32_t kConfigKind = 4;
constexpr uint32_t kConfigBytes = 8;       // big-endian 16 bits
constexpr uint32_t kConfigData = 12;
constexpr uint32_t kEntryBytes = 4;

// The Shadow RAM words the firmware changes, then its checksum and the commit.
bool Store(SimFw10 *fw, const std::vector<std::pair<uint32_t, uint16_t>> &changes)
{
    const SimFw10NvmGeometry geometry = SimFw10NvmGeometryOf(*fw->device->adapter);
    std::vector<uint16_t> words(geometry.words);
    for (uint32_t i = 0; i < geometry.words; i++) {
        words[i] = SimFw10ShadowWord(fw, i);
    }
    for (const auto &[word, value] : changes) {
        words[word] = value;
    }
    words[SIM_FW10_NVM_CHECKSUM_WORD] = SimFw10NvmChecksum(fw->facts->macType, words);
    for (const auto &[word, value] : changes) {
        if (!SimFw10SetShadowWord(fw, word, value)) {
            return false;
        }
    }
    return SimFw10SetShadowWord(fw, SIM_FW10_NVM_CHECKSUM_WORD, words[SIM_FW10_NVM_CHECKSUM_WORD]) &&
           SimFw10ShadowRamCommit(fw);
}

// Where a table starts (its length word) and how many ID/value words follow.
bool Table(SimFw10 *fw, uint8_t kind, uint32_t *start, uint32_t *words)
{
    const uint32_t total = SimFw10NvmGeometryOf(*fw->device->adapter).words;
    const uint16_t pointer = SimFw10ShadowWord(fw, kind == kKindFeature ? kFeatureTableWord : kImmediateTableWord);
    if ((pointer & kNoTable) == kNoTable) {
        return false;
    }
    *start = kind == kKindFeature && (pointer & kUnitPointer) != 0 ? (pointer & kNoTable) * kUnitWords : pointer;
    if (*start >= total) {
        return false;
    }
    *words = SimFw10ShadowWord(fw, *start);
    return *words >= 2 && *start + 1 + *words <= total;
}

// The word of the ID's value in the table, or 0 when it has none.
uint32_t ValueWord(SimFw10 *fw, uint8_t kind, uint32_t start, uint32_t words, uint16_t id)
{
    for (uint32_t k = 0; k + 1 < words; k += 2) {
        const uint16_t at = SimFw10ShadowWord(fw, start + 1 + k);
        if (kind == kKindFeature && at == kEndOfEntries) {
            return 0;
        }
        if (at == id) {
            return start + 2 + k;
        }
    }
    return 0;
}

} // namespace

uint8_t SimFw10NvmConfigWrite(SimFw10 *fw, const uint8_t *command, uint32_t length)
{
    const uint8_t kind = command[kConfigKind];
    const uint32_t bytes = SimFw10GetBe16(command + kConfigBytes);
    uint32_t start = 0;
    uint32_t words = 0;
    if (length < kConfigData - SIM_FW10_HI_HEADER || (kind != kKindFeature && kind != kKindImmediate) ||
        bytes == 0 || bytes % kEntryBytes != 0 || kConfigData + bytes > SIM_FW10_HI_RAM_SIZE ||
        !Table(fw, kind, &start, &words)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    std::vector<std::pair<uint32_t, uint16_t>> changes;
    for (uint32_t at = kConfigData; at < kConfigData + bytes; at += kEntryBytes) {
        const uint32_t word = ValueWord(fw, kind, start, words, SimFw10GetBe16(command + at));
        if (word == 0) {
            return SIM_FW10_HI_STATUS_FAILED;
        }
        changes.emplace_back(word, SimFw10GetBe16(command + at + 2));
    }
    return Store(fw, changes) ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED;
}

uint8_t SimFw10RaiseMinimalRevisions(SimFw10 *fw)
{
    std::vector<std::pair<uint32_t, uint16_t>> changes;
    for (uint8_t id : {SIM_FW10_HI_MODULE_OROM, SIM_FW10_HI_MODULE_PHY, SIM_FW10_HI_MODULE_FIRMWARE}) {
        uint32_t revision = 0;
        uint32_t minimalLow = 0;
        if (SimFw10RunningRevision(fw, id, &revision, &minimalLow)) {
            changes.emplace_back(minimalLow, static_cast<uint16_t>(revision));
            changes.emplace_back(minimalLow + 1, static_cast<uint16_t>(revision >> 16));
        }
    }
    return Store(fw, changes) ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED;
}

uint8_t SimFw10OptIn(SimFw10 *fw, uint8_t *reply, uint32_t *replyLength)
{
    reply[0] = fw->device->adapter->srevOptIn ? 1 : 0;
    reply[1] = reply[2] = reply[3] = 0;
    *replyLength = 4;
    return SIM_FW10_HI_STATUS_OK;
}
