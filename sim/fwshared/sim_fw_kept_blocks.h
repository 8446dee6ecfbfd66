// The blocks of a serial EEPROM or Shadow RAM that the 1-gigabit and the
// older 10-gigabit preservation tables keep of a device through an update,
// filled from a seed: two seeds whose bits all differ give words whose bits
// all differ (but for the blocks' signatures and sizes, the same for every
// seed), so that a test sees which side's words the device holds after the
// update.
#pragma once

#include <cstdint>
#include <vector>

// The value the seed gives word Index: a pattern of the word's offset,
// every bit of it flipped by the seed's byte in both halves.
uint16_t SimFwKeptSeedValue(uint8_t seed, uint32_t index);
// Count words from First on take the seed's values (as far as the words go).
void SimFwPutKeptRun(std::vector<uint16_t> *words, uint8_t seed, uint32_t first, uint32_t count);
// A VPD of Count words at At: the identifier string Name, a read-only part
// (part number, engineering change level, the serial number "<Prefix>-<seed>"
// and its checksum) and the end tag, byte k in word k / 2 (low byte first),
// the rest of its words seed values.
void SimFwPutKeptVpd(std::vector<uint16_t> *words, uint8_t seed, uint32_t at, uint32_t count, const char *name,
                     const char *serialPrefix);
// The iSCSI configuration block at At: the signature "iS", its size of 16
// bytes, six seed words.
void SimFwPutKeptIscsi(std::vector<uint16_t> *words, uint8_t seed, uint32_t at);
// The VLAN configuration block at At: the signature "VL", its size of 16
// bytes in the high byte of its second word (the seed in the low byte), six
// seed words.
void SimFwPutKeptVlan(std::vector<uint16_t> *words, uint8_t seed, uint32_t at);
// The words a block of SimFwPutKeptIscsi or SimFwPutKeptVlan covers.
#define SIM_FW_KEPT_BLOCK_WORDS 8u
