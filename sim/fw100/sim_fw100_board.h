// The board of a simulated 100-gigabit adapter as its NVM and topology
// describe it (sim_fw100_board.cpp): the module cages (topology nodes of
// type 6), the board data with the board power limit, the PFA TLVs of
// transmit balancing and of the cage power overrides, and the factory S-IOV
// feature fields. The adapter description sets them ("cages",
// "board_power_limit", "tx_balancing", "tx_sched_topology", "siov").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SimAdapter;

#define SIM_FW100_SR_BOARD_DATA 0x0Fu       // shadow-RAM word: NVM pointer to the board data
#define SIM_FW100_TLV_TX_BALANCING 0x14Bu   // data word 0 bit 4: transmit balancing enabled
#define SIM_FW100_TLV_CAGE_POWER 0x153u     // one word per cage: bits 0-7 power, bit 8 override
#define SIM_FW100_NODE_TYPE_CAGE 6u
#define SIM_FW100_FEATURE_SIOV_FIRST 21u
#define SIM_FW100_FEATURE_SIOV_SECOND 25u

// The pointer word the shadow RAM holds at SIM_FW100_SR_BOARD_DATA.
uint16_t SimFw100BoardDataPointer(void);
// Writes the board data into both banks of the NVM module of a new flash
// (after the banks are laid out).
void SimFw100PutBoardData(std::string *flash, const SimAdapter &adapter);
// The PFA TLVs of the board settings, {type, data words}, in PFA order.
std::vector<std::pair<uint16_t, std::vector<uint16_t>>> SimFw100BoardTlvs(const SimAdapter &adapter);
// The cage node at a node type-and-context byte and an index: its handle
// and part number; false when there is no such node.
bool SimFw100CageNode(const SimAdapter &adapter, uint8_t typeContext, uint8_t index, uint16_t *handle,
                      uint8_t *part);
// Adds the factory S-IOV fields of the adapter to a field map.
void SimFw100AddFactorySiovFields(const SimAdapter &adapter, std::map<uint16_t, uint16_t> *fields);

// The PHY ID EEPROM of a board with "phy_id_eeprom = yes" (4096 bytes,
// kept in the adapter's state as id_eeprom.bin): its identifier in bytes
// 4-5, then at byte 32 a netlist-style identifier block (entry count 0,
// map version 2) whose ID block at byte 40 holds the version (words 2, 4,
// 8 and 47: major, minor, build, revision).
#define SIM_FW100_ID_EEPROM_SIZE 4096u
#define SIM_FW100_ID_EEPROM_IDENTIFIER 0x4B31u

struct SimFw100IdEepromVersion {
    uint16_t major, minor, build, revision;
};
extern const SimFw100IdEepromVersion kSimFw100FactoryIdEepromVersion;

// A whole ID EEPROM image with that version (unused bytes 0xFF).
std::vector<uint8_t> SimFw100BuildIdEepromImage(const SimFw100IdEepromVersion &version);
