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
// The external topology device image (its version in the first 8 bytes).
std::vector<uint8_t> SimFw100TopologyImage(void);
// The capability element of that image (version high and low, part number
// in bits 15-8 with the load and program bits); false without a PHY node.
bool SimFw100TopologyImageElement(const SimAdapter &adapter, uint32_t *number, uint32_t *logical, uint32_t *physical);
// The 8 version bytes of the firmware in the PHY's NVM (zero while it is
// erased); false without a PHY node.
bool SimFw100PhyFirmwareVersion(const SimAdapter &adapter, uint8_t version[8]);
