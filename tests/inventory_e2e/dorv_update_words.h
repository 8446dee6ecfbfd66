// What the 40-gigabit update runs check in the flash after an update: the
// adapter's own fields kept, and the words that are neither the image's nor
// kept from the device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dorv_nvm_reader.h"

namespace {

// Every word of the flash after an update either is the image's or is one
// the update keeps from the device (its own MAC addresses, PBA, VPD, PF
// allocation and the like): the word it held before. Two kinds of Shadow
// RAM word (of either copy) are neither: the checksum (word 0x3F),
// recomputed over the merged words, and the original ETrack ID (words 0x34
// and 0x35), which a factory NVM leaves 0 and the first update fills with
// the ETrack ID the device ran. Gives the byte offsets that break the rule.
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kOriginalETrackWord = 0x34;
constexpr uint32_t kShadowRamBank = 0x10000;

inline std::vector<uint32_t> WordsNeitherImageNorKept(const std::string &Image, const std::string &Before,
                                                      const std::string &After)
{
    std::vector<uint32_t> offending;
    for (uint32_t at = 0; at + 1 < After.size(); at += 2) {
        const bool image = After.compare(at, 2, Image, at, 2) == 0;
        const bool kept = After.compare(at, 2, Before, at, 2) == 0;
        const uint32_t word = at % kShadowRamBank / 2;
        const bool derived = at < 2 * kShadowRamBank &&
                             (word == kChecksumWord || word == kOriginalETrackWord || word == kOriginalETrackWord + 1);
        if (!image && !kept && !derived) {
            offending.push_back(at);
        }
    }
    return offending;
}

// The Shadow RAM words the update keeps read-only on the layout: words 0-2,
// the PCIe alternate area's pointer word 0x3E and the area, its length word
// and the words after it.
constexpr uint32_t kPcieAlternatePointer = 0x3E;
constexpr uint32_t kReadOnlyAreaWords = 8;

inline std::vector<uint32_t> ReadOnlyWords(const Nvm &Flash)
{
    std::vector<uint32_t> words = {0, 1, 2, kPcieAlternatePointer};
    const uint32_t area = Flash.Word(kPcieAlternatePointer);
    for (uint32_t i = 0; i <= kReadOnlyAreaWords; i++) {
        words.push_back(area + i);
    }
    return words;
}

inline std::string Hex(const std::vector<uint32_t> &Offsets)
{
    std::string text;
    for (size_t i = 0; i < Offsets.size() && i < 16; i++) {
        char one[16];
        std::snprintf(one, sizeof one, " 0x%06X", Offsets[i]);
        text += one;
    }
    return text;
}

// The adapter's MAC addresses, PBA and VPD fields that Before held are in
// After, and every other word of After is the image's (or derived).
inline void ExpectFieldsKeptAndTheRestTheImages(const std::string &Image, const std::string &Before,
                                                const std::string &After)
{
    const Nvm old(Before);
    const Nvm now(After);
    const struct {
        const char *name;
        std::string before, after;
    } kept[] = {
        {"LAN MAC", old.Lan(), now.Lan()},          {"SAN MAC", old.San(), now.San()},
        {"PBA", old.Pba(), now.Pba()},              {"VPD PN", old.VpdField("PN"), now.VpdField("PN")},
        {"VPD SN", old.VpdField("SN"), now.VpdField("SN")},
    };
    for (const auto &field : kept) {
        SCOPED_TRACE(field.name);
        EXPECT_FALSE(field.before.empty());
        EXPECT_EQ(field.before, field.after);
    }
    const std::vector<uint32_t> offending = WordsNeitherImageNorKept(Image, Before, After);
    EXPECT_TRUE(offending.empty()) << offending.size() << " words:" << Hex(offending);
}

} // namespace
