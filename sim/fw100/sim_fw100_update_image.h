// Synthetic update images of a simulated 100-gigabit adapter: the flash the
// emulator builds for the adapter (same layout, modules, banks and PFA), its
// active banks carrying chosen versions, security revision and device ID;
// wrapped in a firmware update package whose NVM, option-ROM and netlist
// components together are that flash body; and the configuration entry
// the update tool reads for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_fw100_topology.h"
#include "sim_host.h"

struct SimFw100ImageSpec {
    uint16_t deviceId = 0;       // device ID in every module's security header; 0: the adapter's
    uint16_t nvmVersion = 0x4032; // 4.50
    uint32_t etrack = 0x8001B2C3;
    uint32_t oromCivd = 0x02013201; // 2.306.1
    uint16_t netlistMinor = 2;     // netlist version 4.<minor>.7 of the identity block
    uint32_t securityRevision = 1; // every module's header
    bool damagedCss = false;       // the NVM module's header carries a signing key that is not the device's
    // The PHY firmware module the NVM carries for the adapter's PHY node.
    SimFw100PhyVersion phyVersion = {{0x0003, 0x0004, 0x0000, 0x0000}};
};

// The shadow RAM, NVM-bank, option-ROM and netlist versions a flash holds
// after the change; the adapter's identity (PFA, MAC addresses, serial) as
// the emulator's factory flash has it.
std::string SimFw100BuildVersionedFlash(const SimAdapter &adapter, const SimFw100ImageSpec &spec);

// The netlist image file of a versioned flash: its active netlist bank (TLV
// header, identity block with version 4.<netlistMinor>.7.2 and type
// SIM_FW100_NETLIST_TYPE, security header), as the update tool writes it
// into the adapter's netlist module.
std::string SimFw100BuildNetlistImage(const SimAdapter &adapter, const SimFw100ImageSpec &spec);

// The package bytes of a versioned flash (sizes as the adapter's flash).
bool SimFw100BuildUpdatePackage(const SimAdapter &adapter, const SimFw100ImageSpec &spec,
                                std::vector<uint8_t> *bytes, std::string *error);

// "CONFIG VERSION" and one "BEGIN DEVICE" ... "END DEVICE" entry that
// matches the adapter and names the image file, with the sections given
// (lines of "BEGIN IDEEPROM" or "BEGIN PHY" sections) before its end.
std::string SimFw100ConfigEntry(const SimAdapter &adapter, const SimFw100ImageSpec &spec, const std::string &image,
                                const std::string &sections = std::string());
// The "BEGIN IDEEPROM" section naming an ID EEPROM image file.
std::string SimFw100IdEepromSection(const std::string &image);
// The "BEGIN PHY" section of any PHY of the family the NVM names, with its
// firmware image and the helper image its update needs.
std::string SimFw100PhySection(const std::string &image, const std::string &helper);

// The NVM version word as "major.minor" ("4.50" for 0x4032).
std::string SimFw100NvmVersionText(uint16_t version);
