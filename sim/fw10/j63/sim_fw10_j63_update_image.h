// Newer update images of a simulated J63 adapter: the flash the emulator
// gives a new J63 (SimFw10J63BuildFlashOf) with chosen NVM version, ETrack
// ID, option ROM, netlist version, security revision and device ID, wrapped
// in a firmware update package whose NVM, option-ROM and netlist components
// together are that flash; and the configuration entry that names it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_fw10_j63.h"
#include "sim_host.h"
#include "sim_orom_image.h"

struct SimFw10J63ImageSpec {
    uint16_t deviceId = 0;          // in every CSS header and option-ROM image; 0: the adapter's
    uint16_t nvmVersion = 0x1042;   // Shadow RAM word 0x18: NVM 1.42
    uint32_t etrack = 0x80005E2Fu;
    uint32_t securityRevision = 2;  // the NVM bank's CSS header; the factory's is 2
    uint32_t netlistMinor = 3;      // the identification block's minor version (the factory's is 2)
    SimOromSpec orom = kSimOromUpdate;
    bool damagedCss = false;        // the NVM bank's CSS header names another signer (LAD module ID)
};

// The J63 facts the image of Spec carries.
SimFw10J63Facts SimFw10J63ImageFacts(const SimFw10J63ImageSpec &spec);

// The package bytes (the flash the adapter's size, at least 1 MiB), or false
// with a reason when the adapter is not a J63.
bool SimFw10J63BuildUpdatePackage(const SimAdapter &adapter, const SimFw10J63ImageSpec &spec,
                                  std::vector<uint8_t> *bytes, std::string *error);

// "CONFIG VERSION" and the entry matching the adapter that names the image
// file (beside the configuration file) with the ETrack ID it carries.
std::string SimFw10J63ConfigEntry(const SimAdapter &adapter, const SimFw10J63ImageSpec &spec,
                                  const std::string &image);

// The NVM version word as the inventory shows it in hexadecimal: "1.42".
std::string SimFw10J63NvmVersionText(uint16_t version);
