// The words of a simulated 40-gigabit NVM that an update keeps from the
// device, filled from a seed: two flashes of seeds whose bits all differ
// (0xA5C3 and 0x5A3C) differ in every kept bit the seed fills (all but the
// LAN-on-motherboard bit of word 0x10, left clear), so that a test
// sees whether the update kept them and verified the device against what it
// wrote. The fill gives the layout the sections it otherwise lacks (PHY
// capability and mapping sections, the feature configuration) at the same
// places for every seed, and reseals the CRC-checked areas it touches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A run of NVM words the seed fills, as flash word indexes (the Shadow RAM
// ones of the first bank): Count words from Word, Step apart; Fill the bits
// the seed sets, Keep those an update of the table structure
// SIM_FW40_NVM_TABLE_STRUCTURE keeps from the device (the rest of each word
// takes the image's value).
struct SimFw40KeptArea {
    std::string name;
    uint32_t word = 0;
    uint32_t count = 1;
    uint32_t step = 1;
    uint16_t fill = 0xFFFF;
    uint16_t keep = 0xFFFF;
    bool shadowRam = true; // in the Shadow RAM bank (and its copy), not in a flash module
};

// Gives Image (a whole flash of the first generation's structured layout,
// Shadow RAM checksum and bank copy not yet written) the seed's values in
// every area of SimFw40KeptWordAreas, creating the sections they need.
void SimFw40PutKeptWords(std::vector<uint8_t> *image, uint16_t seed);
// The areas the seed fills, in the layout SimFw40PutKeptWords gives.
std::vector<SimFw40KeptArea> SimFw40KeptWordAreas(void);
// The same areas on the second generation's layout, with the bits an update
// of its table structure SIM_FW40_NVM_TABLE_STRUCTURE_SECOND keeps.
std::vector<SimFw40KeptArea> SimFw40SecondKeptWordAreas(void);
// The CRC-checked areas of flash modules the fill reseals: the flash byte
// offset of each area's length word.
std::vector<uint32_t> SimFw40KeptWordSealedAreas(void);
