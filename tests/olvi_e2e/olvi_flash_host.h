// What the 1-gigabit flash update runs share: the Q70 (MAC id 70) and Q71
// (MAC id 72) whose NVM lives in flash modules behind a Shadow RAM bank, the
// host of one such adapter with its own MAC address and PBA, and readers
// and writers of flash words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "olvi_devids.h"
#include "program_runner.h"
#include "sim_fw1_update_image.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace olvi_flash {

constexpr uint32_t kFlashBase = 0x20000; // the flash copy behind a named chip
constexpr uint32_t kBankWords = 0x800;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint16_t kChecksumTarget = 0xBABA;
// The device's setup an update keeps: bits 7 and 10 of word 0x24, words
// 0x30-0x36.
constexpr uint32_t kSetupWord = 0x24;
constexpr uint16_t kSetupKept = 0x0480;
constexpr uint32_t kBootSetupFirst = 0x30;
constexpr uint32_t kBootSetupLast = 0x36;
constexpr char kPortMac[] = "00:1b:21:0a:70:00";
constexpr char kPortMac0[] = "001B210A7000";
constexpr char kPba[] = "E98765-003";
constexpr char kOldEtrack[] = "80000A5C";
constexpr char kNewEtrack[] = "80000A71";

inline uint16_t DeviceIdOf(uint32_t MacType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const uint16_t id = olvi_device_id_table[i].DeviceId;
        if (olvi_device_id_table[i].MacType == MacType && olvi_identify_device_id(id) == id) {
            return id;
        }
    }
    return 0;
}

struct Word {
    uint32_t index;
    uint16_t value;
};

struct Generation {
    const char *name;
    uint32_t macType;
    const char *keys;       // the flash of the adapter
    const char *oldVersion; // the inventory's version line before and after the update
    const char *newVersion;
    uint32_t runningWord; // the pointer word of the module the firmware runs (and moves)
    // The module pointer words after the update: the firmware's switch to
    // the staged image and the free area the tool moves.
    std::vector<Word> movedWords;
};

inline const Generation kQ70 = {"Q70",
                         fumo_Q70,
                         "flash_jedec = 0xEF4014\nnvm_size = 0x120000\nflash_modules = yes\neeprom_version = 0x3021\n",
                         "\tNVM Version            : 3.33(3.21)\n",
                         "\tNVM Version            : 3.49(3.31)\n",
                         0x10,
                         {{0x10, 0x8010}, {0x40, 0x8050}, {0x41, 0x0040}}};
inline const Generation kQ71 = {"Q71",
                         fumo_Q71,
                         "flash_jedec = 0xEF4015\nnvm_size = 0x220000\nflash_modules = yes\neeprom_version = 0x1042\n",
                         "\tNVM Version            : 1.66(1.42)\n",
                         "\tNVM Version            : 1.82(1.52)\n",
                         0x7F0,
                         {{0x7F0, 0x8080}, {0x40, 0x80FB}, {0x41, 0x007B}}};

inline std::string PrintName(const ::testing::TestParamInfo<const Generation *> &Info) { return Info.param->name; }

inline std::string HostText(const Generation &G)
{
    char device[32];
    std::snprintf(device, sizeof device, "device = 0x%04X\n", DeviceIdOf(G.macType));
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n"
                       "[adapter nic0]\nfamily = 1g\nlocation = 0000:12:00.0\ndriver = xoln\n") +
           device + G.keys + "mac_address = " + kPortMac + "\neeprom_pba = " + kPba + "\n";
}

inline uint16_t WordOf(const std::string &Flash, uint32_t Index)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(Flash[2 * Index]) |
                                 static_cast<uint8_t>(Flash[2 * Index + 1]) << 8);
}

inline uint16_t Sum(const std::string &Flash)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= kChecksumWord; i++) {
        sum = static_cast<uint16_t>(sum + WordOf(Flash, i));
    }
    return sum;
}

// Where a module pointer word (in 4 KB units) points.
inline uint32_t PointedOffset(const std::string &Flash, uint32_t Index)
{
    return static_cast<uint32_t>(WordOf(Flash, Index) & 0x7FFFu) << 12;
}

inline void PutWord(std::string *Flash, uint32_t Index, uint16_t Value)
{
    (*Flash)[2 * Index] = static_cast<char>(Value & 0xFF);
    (*Flash)[2 * Index + 1] = static_cast<char>(Value >> 8);
}

} // namespace olvi_flash
