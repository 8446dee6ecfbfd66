// Synthetic option ROMs of the simulated adapters: a combo chain of PCI
// expansion-ROM images as an adapter's flash carries it (a "$CLP" directory
// naming its PXE and iSCSI images, the PXE, iSCSI and UEFI x64 images, and
// the CIVD record behind them), and the FLB file an update builds such a
// chain from (the combo rule that allows the combination for the adapter,
// one component per image, the CIVD record), with the configuration entry
// that names it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim_host.h"

// One version for every component of the combination: major and minor
// below 16 (the PXE version word keeps four bits of each), build below 100
// (the UEFI revision keeps it as two decimal digits).
struct SimOromVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;
};

struct SimOromSpec {
    SimOromVersion version;
    uint32_t civd = 0;          // major << 24 | build << 8 | patch
    uint32_t iscsiBlocks = 1;   // length of the iSCSI image in 512-byte units
};

// The versions and CIVD of the combination a "orom_combo = yes" 100g
// adapter carries from the factory, and of the one simhost orom100 builds
// by default.
extern const SimOromSpec kSimOromFactory;
extern const SimOromSpec kSimOromUpdate;

// What an NVM records of the combination it carries: the boot
// capabilities word (PXE, iSCSI and UEFI x64 under the mark 01 of bits
// 15-14) and the version word of its PXE and iSCSI images (major in bits
// 15-12, minor in 11-8, build in 7-0).
uint16_t SimOromCapabilityWord();
uint16_t SimOromVersionWord(const SimOromSpec &spec);

// The PFA TLVs that describe the combination to the firmware: the combo
// image version (0x132: CIVD high and low word), the boot capabilities
// (0x32) and the PXE version word (0x33).
std::vector<std::pair<uint16_t, std::vector<uint16_t>>> SimOromPfaTlvs(const SimOromSpec &spec);

// The chain in flash order; its images carry the vendor and device IDs.
std::string SimBuildOromChain(const SimOromSpec &spec, uint16_t vendorId, uint16_t deviceId);

// The FLB file of the combination for the adapter.
std::string SimBuildOromFlb(const SimAdapter &adapter, const SimOromSpec &spec);

// "CONFIG VERSION" and one entry that matches the adapter and names the FLB
// file as its option-ROM image (and no NVM image).
std::string SimOromConfigEntry(const SimAdapter &adapter, const std::string &flb);
