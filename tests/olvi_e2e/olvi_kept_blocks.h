// The blocks behind pointer words that the 1-gigabit preservation tables
// keep of a device (VPD behind word 0x2F, alternate MAC addresses behind
// 0x37, VLAN configuration behind 0x3C, iSCSI configuration behind 0x3D),
// which the emulator's layouts do not carry: a test puts them, with the same
// pointers on the adapter and in the image, filled from a seed
// (sim_fw_kept_blocks.h), so that seeds whose bits all differ give blocks
// whose words all differ but for the blocks' signatures and sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_fw_kept_blocks.h"

namespace olvi_kept {

constexpr uint32_t kVpdPointerWord = 0x2F;
constexpr uint32_t kAltMacPointerWord = 0x37;
constexpr uint32_t kVlanPointerWord = 0x3C;
constexpr uint32_t kIscsiPointerWord = 0x3D;

// Where the blocks go in a layout and how many words of the VPD and the
// alternate MAC block the MAC type's table keeps.
struct KeptBlocks {
    uint32_t vpd;
    uint32_t vpdWords;
    uint32_t iscsi;
    uint32_t vlan;
    uint32_t altMac;
    uint32_t altMacWords;
};

// One run of words the table keeps whole.
struct KeptRun {
    uint32_t word;
    uint32_t count;
};

inline void PutKeptBlocks(const KeptBlocks &B, uint8_t Seed, std::vector<uint16_t> *Words)
{
    SimFwPutKeptVpd(Words, Seed, B.vpd, B.vpdWords, "Simulated Gigabit Ethernet Adapter", "SIM1");
    SimFwPutKeptIscsi(Words, Seed, B.iscsi);
    SimFwPutKeptVlan(Words, Seed, B.vlan);
    SimFwPutKeptRun(Words, Seed, B.altMac, B.altMacWords);
    (*Words)[kVpdPointerWord] = static_cast<uint16_t>(B.vpd);
    (*Words)[kIscsiPointerWord] = static_cast<uint16_t>(B.iscsi);
    (*Words)[kVlanPointerWord] = static_cast<uint16_t>(B.vlan);
    (*Words)[kAltMacPointerWord] = static_cast<uint16_t>(B.altMac);
}

inline std::vector<KeptRun> KeptBlockRuns(const KeptBlocks &B)
{
    return {{B.vpd, B.vpdWords},
            {B.iscsi, SIM_FW_KEPT_BLOCK_WORDS},
            {B.vlan, SIM_FW_KEPT_BLOCK_WORDS},
            {B.altMac, B.altMacWords}};
}

} // namespace olvi_kept
