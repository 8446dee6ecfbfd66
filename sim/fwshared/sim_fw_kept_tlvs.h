// The PFA TLVs of a two-bank NVM (the 10g J63 and the 100g family) whose
// data the firmware keeps from the device when an update's new NVM bank
// comes into use, filled from a seed: two Shadow RAMs of seeds whose bits all
// differ carry data words whose bits all differ there, so that a test sees
// which side's words the device runs after the update.
#pragma once

#include <cstdint>
#include <vector>

// A TLV the seed fills: its type, and the leading data words it leaves as
// they are (a length word of the TLV's own).
struct SimFwKeptTlv {
    uint16_t type;
    uint32_t skip;
};

// The value the seed gives Shadow RAM word Word.
uint16_t SimFwKeptWordValue(uint16_t seed, uint32_t word);

// The Shadow RAM words of TLV Type's data in the PFA that pointer word
// PfaPointerWord designates (its length word, then type, length and data of
// each TLV); empty when the PFA has no such TLV.
std::vector<uint32_t> SimFwPfaTlvWords(const std::vector<uint16_t> &words, uint32_t pfaPointerWord, uint16_t type);

// Fills the data words of each listed TLV present in the PFA with the
// seed's values. The checksums are the caller's.
void SimFwPutKeptTlvs(std::vector<uint16_t> *words, uint32_t pfaPointerWord, const std::vector<SimFwKeptTlv> &tlvs,
                      uint16_t seed);
