// The classification pipeline's tables in the simulated 100-gigabit
// firmware: the packet-type translation, VSI translation, profile TCAM and
// field-vector sections of package updates written into per-block tables,
// entries dropped with their freed resources, and the firmware's reading of
// a TCAM row's key.
#include <algorithm>

#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {

// The firmware's sizes of one block.
struct BlockSizes {
    uint32_t typeBase;
    uint32_t words;    // words per field vector
    uint32_t rows;     // TCAM rows
    uint32_t profiles; // profile IDs
    uint16_t profileResource;
    uint16_t rowResource;
};
constexpr BlockSizes kBlocks[SIM_FW100_PIPE_BLOCKS] = {
    {10, 48, 512, 256, 0x48, 0x49}, {20, 32, 512, 128, 0, 0}, {30, 24, 512, 128, 0, 0},
    {40, 24, 512, 128, 0x60, 0x61}, {80, 24, 64, 32, 0x68, 0x69},
};
constexpr uint32_t kPtypes = 1024;
constexpr uint32_t kVsis = 768;
constexpr uint32_t kPtypeTable = 2;
constexpr uint32_t kVsiTable = 3;
constexpr uint32_t kTcamTable = 4;
constexpr uint32_t kVectorTable = 6;
constexpr uint32_t kCountedHeader = 4; // count, first index
constexpr uint32_t kTcamHeader = 2;    // count
constexpr uint32_t kTcamEntry = 13;    // address, key, profile
constexpr uint32_t kWordSize = 4;      // protocol, offset, one byte
// The key's input: 16-bit flags, packet-type group, 16-bit VSI group value.
constexpr uint32_t kKeyHalf = SIM_FW100_TCAM_KEY_SIZE / 2;
constexpr uint32_t kInputGroup = 2;
constexpr uint32_t kInputVsig = 3;

bool BlockOf(uint32_t type, uint32_t *blk, uint32_t *table)
{
    for (uint32_t b = 0; b < SIM_FW100_PIPE_BLOCKS; b++) {
        if (type > kBlocks[b].typeBase && type <= kBlocks[b].typeBase + kVectorTable) {
            *blk = b;
            *table = type - kBlocks[b].typeBase;
            return true;
        }
    }
    return false;
}

// Count and first index of a counted table section holding Count entries of
// Size bytes, within Limit entries.
bool Counted(const uint8_t *data, uint32_t size, uint32_t entrySize, uint32_t limit, uint32_t *count,
             uint32_t *first)
{
    if (size < kCountedHeader) {
        return false;
    }
    *count = SimFwGet16(data, 0);
    *first = SimFwGet16(data, 2);
    return kCountedHeader + *count * entrySize <= size && *first + *count <= limit;
}

} // namespace

bool SimFw100PipeSection(SimFw100Ddp &ddp, uint32_t type, const uint8_t *data, uint32_t size, bool apply)
{
    uint32_t blk = 0;
    uint32_t table = 0;
    if (!BlockOf(type, &blk, &table)) {
        return true;
    }
    const BlockSizes &sizes = kBlocks[blk];
    SimFw100PipeBlock &pipe = ddp.pipe[blk];
    uint32_t count = 0;
    uint32_t first = 0;
    switch (table) {
    case kPtypeTable:
        if (!Counted(data, size, 1, kPtypes, &count, &first)) {
            return false;
        }
        for (uint32_t i = 0; apply && i < count; i++) {
            pipe.ptypeGroups[static_cast<uint16_t>(first + i)] = data[kCountedHeader + i];
        }
        return true;
    case kVsiTable:
        if (!Counted(data, size, 2, kVsis, &count, &first)) {
            return false;
        }
        for (uint32_t i = 0; apply && i < count; i++) {
            pipe.vsiGroups[static_cast<uint16_t>(first + i)] =
                static_cast<uint16_t>(SimFwGet16(data, kCountedHeader + 2 * i));
        }
        return true;
    case kTcamTable:
        if (size < kTcamHeader) {
            return false;
        }
        count = SimFwGet16(data, 0);
        if (kTcamHeader + count * kTcamEntry > size) {
            return false;
        }
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *entry = data + kTcamHeader + i * kTcamEntry;
            const uint32_t address = SimFwGet16(entry, 0);
            const uint8_t profile = entry[2 + SIM_FW100_TCAM_KEY_SIZE];
            if (address >= sizes.rows || profile >= sizes.profiles) {
                return false;
            }
            if (apply) {
                SimFw100TcamRow &row = pipe.tcam[static_cast<uint16_t>(address)];
                std::copy(entry + 2, entry + 2 + SIM_FW100_TCAM_KEY_SIZE, row.key);
                row.profile = profile;
            }
        }
        return true;
    case kVectorTable:
        if (!Counted(data, size, sizes.words * kWordSize, sizes.profiles, &count, &first)) {
            return false;
        }
        for (uint32_t i = 0; apply && i < count; i++) {
            std::vector<SimFw100FvWord> &words = pipe.fieldVectors[static_cast<uint16_t>(first + i)];
            words.assign(sizes.words, SimFw100FvWord());
            for (uint32_t w = 0; w < sizes.words; w++) {
                const uint32_t at = kCountedHeader + (i * sizes.words + w) * kWordSize;
                words[w].protocol = data[at];
                words[w].offset = static_cast<uint16_t>(SimFwGet16(data, at + 1));
            }
        }
        return true;
    default:
        return true; // redirection entries are taken as they come
    }
}

void SimFw100PipeResourceFreed(SimFw100 *firmware, uint16_t type, uint16_t id)
{
    for (uint32_t b = 0; b < SIM_FW100_PIPE_BLOCKS; b++) {
        if (kBlocks[b].profileResource != 0 && type == kBlocks[b].profileResource) {
            firmware->ddp.pipe[b].fieldVectors.erase(id);
        } else if (kBlocks[b].rowResource != 0 && type == kBlocks[b].rowResource) {
            firmware->ddp.pipe[b].tcam.erase(id);
        }
    }
}

bool SimFw100TcamRowMatch(const SimFw100TcamRow &row, uint8_t *ptg, uint16_t *vsig)
{
    // Per bit: key 0 / inverted 1 matches a 1, key 1 / inverted 0 a 0, both
    // 1 anything, both 0 nothing.
    uint8_t input[kKeyHalf] = {};
    for (uint32_t i = 0; i < kKeyHalf; i++) {
        const uint8_t key = row.key[i];
        const uint8_t inverted = row.key[kKeyHalf + i];
        if ((~key & ~inverted & 0xFF) != 0) {
            return false;
        }
        const bool exact = i >= kInputGroup; // the group bytes must not be don't-care
        if (exact && (key & inverted) != 0) {
            return false;
        }
        input[i] = static_cast<uint8_t>(inverted & ~key);
    }
    *ptg = input[kInputGroup];
    *vsig = static_cast<uint16_t>(input[kInputVsig] | input[kInputVsig + 1] << 8);
    return true;
}
