// What the simulated 100-gigabit firmware's other files ask of its link
// topology (sim_fw100_topology.cpp): the port's PHY node, the external
// topology device image the firmware carries for it, and the PHY's
// firmware version.
#pragma once

#include <cstdint>
#include <vector>

struct SimAdapter;

// The part number of the port's PHY node (from "external_phy": 0x31 QEB,
// 0x32 a PHY with its own flash, 0x2F a PHY loaded over MDIO), 0 for none.
uint8_t SimFw100PhyNodePart(const SimAdapter &adapter);

// The external topology device image of the PHY node: a PHY firmware module
// the NVM carries inside its shadow RAM (pointer word 0x68, module at word
// SIM_FW100_PHY_MODULE_AREA): words 0-1 its length in 16-bit words, bytes
// 4-11 its version, byte 12 bit 2 the versioning scheme (clear), byte 13
// the PHY part number, then the firmware bytes.
#define SIM_FW100_SR_PHY_MODULE 0x68u
#define SIM_FW100_PHY_MODULE_AREA 0x4000u
#define SIM_FW100_PHY_MODULE_BYTES 0x1000u
#define SIM_FW100_PHY_VERSION_OFFSET 4u

// The four version fields as the update tool shows them (the words at
// module bytes 6, 4, 10 and 8).
struct SimFw100PhyVersion {
    uint16_t field[4];
};
// The version of the module a new adapter's NVM carries.
extern const SimFw100PhyVersion kSimFw100FactoryPhyVersion;

// The module of a PHY of that part number with that version.
std::vector<uint8_t> SimFw100BuildPhyModule(uint8_t part, const SimFw100PhyVersion &version);
// Puts the module of the adapter's PHY node (none without one) into a
// shadow RAM image of SIM_FW100_SR_WORDS words and sets its pointer.
void SimFw100PutPhyModule(std::vector<uint16_t> *shadowRam, const SimAdapter &adapter,
                          const SimFw100PhyVersion &version);
// The module for the part number that a shadow RAM points at; empty when it
// carries none.
std::vector<uint8_t> SimFw100PhyModuleOf(const std::vector<uint16_t> &shadowRam, uint8_t part);

struct SimFw100;
// The capability element of the image the running firmware carries
// (version high and low: module bytes 4-7 and 8-11, part number in bits
// 15-8 with the load and program bits); false without a PHY node or image.
bool SimFw100TopologyImageElement(SimFw100 *firmware, uint32_t *number, uint32_t *logical, uint32_t *physical);
// The 8 version bytes of the firmware in the PHY's NVM (its bytes 4-11,
// zero while it is erased; for the MDIO-download PHY its running firmware's
// version words: patch, build, minor, major); false without a PHY node.
bool SimFw100PhyFirmwareVersion(const SimAdapter &adapter, uint8_t version[8]);
