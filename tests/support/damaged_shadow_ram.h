// Damaged copies of an update package whose flash image carries a 64 KiB
// Shadow RAM with its module pointer words at 0x42 (NVM), 0x44 (option ROM)
// and 0x46 (netlist), each followed by its bank size in 4 KiB units, as the
// 100-gigabit and J63 packages do: each case breaks one rule alone, the
// checksum word set again by the emulator's own checksum routine where the
// rule broken is not the checksum.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_update_run.h"

namespace damagedshadowram {

constexpr uint32_t kShadowRamWords = 0x8000;
constexpr uint32_t kNvmVersionWord = 0x18;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kNvmPointerWord = 0x42;
constexpr uint32_t kOromPointerWord = 0x44;
constexpr uint32_t kNetlistPointerWord = 0x46;
constexpr uint16_t kSectorUnits = 0x8000;

typedef std::function<uint16_t(const std::vector<uint16_t> &)> Checksum;

struct Case {
    const char *name;
    std::function<void(std::string *)> damage;
};

// The cases for a package whose Shadow RAM starts at byte Start and whose
// flash image holds ImageSize bytes.
inline std::vector<Case> Cases(size_t Start, size_t ImageSize, Checksum Sum)
{
    auto word = [Start](const std::string &P, uint32_t Index) {
        return static_cast<uint16_t>(static_cast<uint8_t>(P[Start + 2 * Index]) |
                                     static_cast<uint8_t>(P[Start + 2 * Index + 1]) << 8);
    };
    auto put = [Start](std::string *P, uint32_t Index, uint16_t Value) {
        (*P)[Start + 2 * Index] = static_cast<char>(Value & 0xFF);
        (*P)[Start + 2 * Index + 1] = static_cast<char>(Value >> 8);
    };
    auto flip = [word, put](std::string *P, uint32_t Index) { put(P, Index, word(*P, Index) ^ 0x0001); };
    auto keepingChecksum = [word, put, Sum](std::string *P, uint32_t Index, uint16_t Value) {
        put(P, Index, Value);
        std::vector<uint16_t> words(kShadowRamWords);
        for (uint32_t i = 0; i < kShadowRamWords; i++) {
            words[i] = word(*P, i);
        }
        put(P, kChecksumWord, Sum(words));
    };
    const uint16_t pastTheEnd = static_cast<uint16_t>(kSectorUnits | (ImageSize >> 12));
    const uint16_t wholeImage = static_cast<uint16_t>(ImageSize >> 12);
    return {
        {"checksum word changed", [flip](std::string *P) { flip(P, kChecksumWord); }},
        {"NVM version word changed", [flip](std::string *P) { flip(P, kNvmVersionWord); }},
        {"NVM module pointer past the image, checksum kept",
         [=](std::string *P) { keepingChecksum(P, kNvmPointerWord, pastTheEnd); }},
        {"option-ROM module pointer past the image, checksum kept",
         [=](std::string *P) { keepingChecksum(P, kOromPointerWord, pastTheEnd); }},
        {"netlist module pointer past the image, checksum kept",
         [=](std::string *P) { keepingChecksum(P, kNetlistPointerWord, pastTheEnd); }},
        {"NVM banks larger than the image, checksum kept",
         [=](std::string *P) { keepingChecksum(P, kNvmPointerWord + 1, wholeImage); }},
    };
}

// Writes each case's damaged copy of Package to Path and expects Update to
// refuse it before any write: exit 23, Line (the one naming the image) in
// Log(), no update started or successful, and Flash() as it was. The whole
// package written back then updates (exit 0).
inline void ExpectEachRefused(const std::vector<Case> &Cases, const std::string &Path, const std::string &Package,
                              const std::string &Line, const std::function<ProgramRun()> &Update,
                              const std::function<std::string()> &Log, const std::function<std::string()> &Flash)
{
    const std::string before = Flash();
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = Package;
        c.damage(&damaged);
        ASSERT_NE(Package, damaged);
        std::ofstream(Path, std::ios::binary | std::ios::trunc) << damaged;
        ProgramRun run = Update();
        EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err;
        const std::string log = Log();
        ExpectLines(log, {Line});
        EXPECT_EQ(std::string::npos, log.find("Flash update started.")) << log;
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
    }
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Package;
    ProgramRun run = Update();
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
}

}  // namespace damagedshadowram
