// Synthetic 40-gigabit NVM images for updates and tests: the flash layout of
// sim_fw40_image.cpp with chosen versions, the structure the image claims
// (flat or structured, immediate fields), and the device's own fields filled
// in where the NVM keeps them (MAC addresses of each kind, the PF-to-port
// table, the PF allocation and OEM words).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim_fw40.h"
#include "sim_host.h"

// Where the builder puts the device fields (Shadow RAM word indexes).
#define SIM_FW40_NVM_AUTO_POINTERS 0x0A00u  // word 0x07
#define SIM_FW40_NVM_EMP_SETTINGS 0x0780u   // word 0x48
#define SIM_FW40_NVM_LAN_TABLE 0x0B00u      // 4 words a PF
#define SIM_FW40_NVM_BMC_TABLE 0x0B80u      // 3 words a PF
#define SIM_FW40_NVM_SAN_TABLE 0x0BC0u      // word 0x28 (3 words a PF after it)
#define SIM_FW40_NVM_PF_ALLOCATION 0x0C00u
#define SIM_FW40_NVM_SERIAL_MAC 0x0C40u
#define SIM_FW40_NVM_PORT_MAC_FIRST 0x0C50u // words 0 and 1 of port n at + 2n
#define SIM_FW40_NVM_PORT_MAC_SECOND 0x0C60u // word 2 of port n at + 2n
#define SIM_FW40_NVM_PF_PORT_TABLE 0x0C80u  // 2 words a PF
#define SIM_FW40_NVM_IMMEDIATE_FIELDS 0x0D00u // word 0x4E, when the image has them
#define SIM_FW40_FLAT_IMMEDIATE_FIELDS 0x6000u // word 0x4E of a flat image (beyond the structured fields)
#define SIM_FW40_NVM_SECURE_AREA 0x0E00u // word 0x59, when the image has one
#define SIM_FW40_NVM_VPD 0x0400u         // word 0x2F: the VPD area of the layout
#define SIM_FW40_NVM_PF_ALLOCATION_WORDS 8u
#define SIM_FW40_NVM_READ_ONLY_AREA_WORDS 8u // the PCIe alternate area of a readOnlySeed (after its length word)
// The newest NVM structure (word 0x2B) of the first generation whose fields
// the update tool finds by its own tables, without a Preservation Rules
// module: the structure of the factory flash.
#define SIM_FW40_NVM_TABLE_STRUCTURE 0x4002u
// The same for the second generation (MAC type 3): the newest structure its
// tables know.
#define SIM_FW40_NVM_TABLE_STRUCTURE_SECOND 0x1004u
#define SIM_FW40_NVM_PFS 16u
#define SIM_FW40_NVM_PORTS 4u

using SimMac = std::array<uint8_t, 6>;

struct SimFw40NvmImageSpec {
    uint16_t deviceId = 0x1572;
    SimFw40Versions versions;          // map version default: 0x2047 (MAP2.47)
    bool flat = false;                 // control word bit 12, the flat layout (SimFw40LayOutFlat)
    bool tfwToStructured = false;      // flat: word 0x10 bit 15, the bank's firmware moves to structured
    bool immediateFields = false;      // a module at word 0x4E with the port and serial MAC fields
    uint8_t macSeed = 0x10;            // MAC addresses 00:AA:<seed>:<kind>:<index>:<tail>
    uint8_t macTail = 0x00;
    uint16_t oemWord = 0x0000;         // EMP settings + 4
    uint16_t pfAllocationSeed = 0x0100; // PF allocation body words seed + i
    uint8_t pfs = 4;                   // PF n on port n % ports
    uint8_t ports = 4;
    // What only an adapter's own flash carries: the secure area with its
    // manufacturing data (header, ETrack ID, PBA, the MAC address of each
    // PCI function) and a VPD with this serial number (none when empty).
    bool secureArea = false;
    std::string vpdSerial;
    // The option ROM at the start of its module (pointer word 0x05): an
    // expansion-ROM header, its PCIR record and a CIVD record with this
    // version (combo version, 0 for none).
    uint32_t oromCivd = 0x01000203u; // 1.2.3
    // A structured image of the second generation carries the option ROM
    // in its flat form (SimFw40FlatOptionRom) in the free provision area
    // word 0x44 names, where a flat NVM keeps its option ROM. An adapter's
    // own flash keeps that area erased, as the firmware leaves it after a
    // module update.
    bool flatOptionRom = true;
    // The security revision in the EMP image's signed header (its device ID
    // there is deviceId).
    uint32_t securityRevision = 1;
    // The words an update keeps as the device has them: when non-zero,
    // words 1 and 2 and the body of an area of SIM_FW40_NVM_READ_ONLY_AREA_WORDS
    // words at the PCIe alternate area (word 0x3E) hold values of this seed;
    // 0 leaves them blank, as the layout has them.
    uint16_t readOnlySeed = 0;
    // The words an update keeps from the device by its preservation rules:
    // when non-zero, every area of SimFw40KeptWordAreas holds values of this
    // seed (sim_fw40_kept_words.h); 0 leaves the layout as it is.
    uint16_t keptWordsSeed = 0;
    // The Shadow RAM checksum word (0x3F) one off, so that the words do not
    // add up (the adapter's eeprom_checksum = broken).
    bool checksumBroken = false;
};

SimFw40NvmImageSpec SimFw40DefaultNvmImageSpec(void);
// The table structure of a device's generation: SIM_FW40_NVM_TABLE_STRUCTURE
// or, on the second generation, SIM_FW40_NVM_TABLE_STRUCTURE_SECOND.
uint16_t SimFw40TableStructure(uint16_t deviceId);
// What an adapter's flash carries from the factory: the default image of its
// device ID in the table structure of its generation
// (SimFw40TableStructure), with MAC
// addresses of its own (seed = its bus, tail = its PCI device number), its
// secure area and a VPD with its serial number.
SimFw40NvmImageSpec SimFw40FactoryNvmImageSpec(const SimAdapter &adapter);
// The image the sample configuration offers an adapter: its factory layout
// one NVM version and ETrack ID newer, without the adapter's own fields.
SimFw40NvmImageSpec SimFw40SampleNvmImageSpec(const SimAdapter &adapter);
// The whole flash image (SIM_FW40_FLASH_SIZE bytes).
std::vector<uint8_t> SimFw40BuildNvmImage(const SimFw40NvmImageSpec &spec);
// The signed header a module carries in its last
// SIM_FW40_SIGNED_HEADER_SIZE bytes (the EMP image in its first): its size,
// module id, device ID and the maker's key block, which an update compares
// between the device's module and the image's.
void SimFw40PutSignedHeader(uint8_t *header, uint32_t moduleSize, uint32_t moduleId, uint16_t deviceId);
// The option ROM as a flat NVM keeps it (module 7): the first
// SIM_FW40_FLAT_OPTION_ROM_SIZE bytes of the image's option ROM (word 0x05)
// with the module's signed header at their end.
std::vector<uint8_t> SimFw40FlatOptionRom(const std::vector<uint8_t> &image, uint16_t deviceId);

// Turns a built image into the flat layout (called by SimFw40BuildNvmImage
// for a flat image description).
void SimFw40LayOutFlat(std::vector<uint8_t> *image, const SimFw40NvmImageSpec &spec);
// The MAC address the builder stores for a kind (0 LAN, 1 SAN, 2 BMC,
// 3 port, 5 PCIe serial) and index.
SimMac SimFw40NvmImageMac(const SimFw40NvmImageSpec &spec, uint32_t kind, uint32_t index);
// The word of the Shadow RAM of an image.
uint16_t SimFw40ImageWord(const std::vector<uint8_t> &image, uint32_t word);
