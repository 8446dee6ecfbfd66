// The seed's values in the kept blocks of a serial EEPROM or Shadow RAM.
#include "sim_fw_kept_blocks.h"

#include <cstdio>
#include <string>

#include "sim_fw_vpd.h"

namespace {
// Words are stored low byte first, so 0x5369 reads as the bytes "iS", and 0x4C56 below as "VL".
constexpr uint16_t kIscsiSignature = 0x5369;
constexpr uint16_t kVlanSignature = 0x4C56;
constexpr uint16_t kBlockBytes = 2 * SIM_FW_KEPT_BLOCK_WORDS;
constexpr uint32_t kBlockHeaderWords = 2;
} // namespace

// Seed 0x00 gives word 0 the value 0x9C31, and seed 0xFF gives it 0x63CE, the exact complement.
// The sum is cut to 16 bits.
uint16_t SimFwKeptSeedValue(uint8_t seed, uint32_t index)
{
    return static_cast<uint16_t>((0x9C31u + index * 0x0107u) ^ (seed * 0x0101u));
}

void SimFwPutKeptRun(std::vector<uint16_t> *words, uint8_t seed, uint32_t first, uint32_t count)
{
    // The value depends on the word's absolute index, not on its place in the run.
    for (uint32_t i = first; i < first + count && i < words->size(); i++) {
        (*words)[i] = SimFwKeptSeedValue(seed, i);
    }
}

void SimFwPutKeptVpd(std::vector<uint16_t> *words, uint8_t seed, uint32_t at, uint32_t count, const char *name,
                     const char *serialPrefix)
{
    char serial[24];
    std::snprintf(serial, sizeof serial, "%s-%02X", serialPrefix, seed);
    const std::vector<uint8_t> bytes = SimFwBuildVpd(name, "K12345-001", serial);
    // The seed run goes in first, so that the VPD bytes written next replace its beginning.
    SimFwPutKeptRun(words, seed, at, count);
    for (size_t i = 0; i < bytes.size() && at + i / 2 < words->size(); i += 2) {
        (*words)[at + i / 2] = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    }
}

void SimFwPutKeptIscsi(std::vector<uint16_t> *words, uint8_t seed, uint32_t at)
{
    // A block that does not fit whole is left out, so no signature stands without its data.
    if (at + SIM_FW_KEPT_BLOCK_WORDS > words->size()) {
        return;
    }
    SimFwPutKeptRun(words, seed, at + kBlockHeaderWords, SIM_FW_KEPT_BLOCK_WORDS - kBlockHeaderWords);
    (*words)[at] = kIscsiSignature;
    (*words)[at + 1] = kBlockBytes;
}

void SimFwPutKeptVlan(std::vector<uint16_t> *words, uint8_t seed, uint32_t at)
{
    if (at + SIM_FW_KEPT_BLOCK_WORDS > words->size()) {
        return;
    }
    // The header words are written separately below; for seed 0x5A the second becomes 0x105A.
    SimFwPutKeptRun(words, seed, at + kBlockHeaderWords, SIM_FW_KEPT_BLOCK_WORDS - kBlockHeaderWords);
    (*words)[at] = kVlanSignature;
    (*words)[at + 1] = static_cast<uint16_t>(kBlockBytes << 8 | seed);
}
