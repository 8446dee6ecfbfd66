// The serial EEPROM of a simulated 1-gigabit adapter: which part the
// adapter carries (by the host description, else the part its generation
// comes with), its words (kept in the adapter's nvm.bin from offset 0, the
// word at byte 2w, low byte first, so every process and the base driver's
// NVM space see the same part), and the registers in front of it: the EEPROM
// control register's pins, request/grant and the bits the generation
// reports about the part; the EEPROM read and write registers; the reload
// bit of the extended control register; and the firmware's application of
// a word-0x12 patch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_eeprom.h"
#include "sim_host.h"

struct SimDevice;
struct SimFw1;

// ---- Registers ---------------------------------------------------------------------------
#define SIM_FW1_EECD 0x0010u
#define SIM_FW1_EERD 0x0014u
#define SIM_FW1_CTRL_EXT 0x0018u
#define SIM_FW1_EEWR 0x102Cu
#define SIM_FW1_SWSM 0x5B50u
#define SIM_FW1_FWSM 0x5B54u
#define SIM_FW1_HICR 0x8F00u

// EECD bits.
#define SIM_FW1_EECD_SK 0x1u
#define SIM_FW1_EECD_CS 0x2u
#define SIM_FW1_EECD_DI 0x4u
#define SIM_FW1_EECD_DO 0x8u
#define SIM_FW1_EECD_REQ 0x40u
#define SIM_FW1_EECD_GNT 0x80u
#define SIM_FW1_EECD_PRESENT 0x100u         // a part with a valid signature in word 0x12
#define SIM_FW1_EECD_AUTO_RD 0x200u         // auto-read done (Q13 generation: 256-word Microwire part)
#define SIM_FW1_EECD_ADDRESS_WIDTH 0x400u   // 16-bit SPI addressing (Q16: also an 8-bit Microwire part)
#define SIM_FW1_EECD_SIZE_SHIFT 11u         // bits 14-11: log2(words) - 6
#define SIM_FW1_EECD_SIZE_MASK 0x7800u
#define SIM_FW1_EECD_SPI 0x2000u            // Q16 generation: the part is SPI
#define SIM_FW1_EECD_ADDR_8 0x8000u         // Q36 generation and the server chipset LAN: 8 address bits
#define SIM_FW1_EECD_ADDR_16 0x10000u       // ... 16 address bits
#define SIM_FW1_EECD_ERRORS 0x78000u        // server family: bit-bang error flags 15-17 and their clear bit 18

#define SIM_FW1_CTRL_EXT_NVM_RELOAD 0x2000u
#define SIM_FW1_SWSM_PATCH 0x4u   // software asks the firmware to apply its patch
#define SIM_FW1_FWSM_PATCH 0x1u   // the firmware's patch semaphore
#define SIM_FW1_HICR_PATCH 0xC0u  // the host interface command that starts it

// The word-0x12 patch: the firmware runs the code the pointer word holds
// the address of, which writes word 0x3F's value into word 0x12.
#define SIM_FW1_PATCH_POINTER_WORD 0xF8u
#define SIM_FW1_PATCH_AREA 0x200u
#define SIM_FW1_SIZE_WORD 0x12u
#define SIM_FW1_CHECKSUM_WORD 0x3Fu

// ---- The part an adapter carries -----------------------------------------------------------
// How a generation's EEPROM control register reports the part.
enum SimFw1EepromLayout : uint8_t {
    SIM_FW1_EEPROM_LAYOUT_NONE = 0,     // no EEPROM (flash-backed or integrated NVM)
    SIM_FW1_EEPROM_LAYOUT_FIXED,        // Microwire, 64 words, nothing reported, no grant (Q17 to Q30)
    SIM_FW1_EEPROM_LAYOUT_SIZE_BIT,     // Microwire; bit 9 set for 256 words (Q13)
    SIM_FW1_EEPROM_LAYOUT_KIND_BIT,     // bit 13 SPI, bit 10 address width (Q16)
    SIM_FW1_EEPROM_LAYOUT_EXPONENT,     // SPI; bit 10 address width, bits 14-11 size (Q36 and later)
};

struct SimFw1EepromShape {
    SimFw1EepromLayout layout = SIM_FW1_EEPROM_LAYOUT_NONE;
    SimEepromParams params;         // kind, address bits, page, write time
    uint32_t words = 0;
    bool grant = false;             // the pins reach the part only while software holds the grant
    bool readEngine = false;        // EERD at 0x14
    bool writeEngine = false;       // EEWR at 0x102C
    bool addressSizeBits = false;   // EECD bits 15/16 report the address width
    bool errorBits = false;         // EECD bits 15-17 are bit-bang error flags (none ever raised), 18 clears them
    bool patchResponder = false;    // the firmware applies the word-0x12 patch
    // MAC types 15-17 with eeprom = flash: the words live in a flash and
    // reach it only through the commit (sim_fw1_q36.h); EECD reports bits 16
    // and 15 both set.
    bool flashBacked = false;
};

// The part of an adapter of the family (false when it carries none).
bool SimFw1EepromShapeOf(const SimAdapter &adapter, SimFw1EepromShape *shape);

// Why the host description's EEPROM keys do not fit the adapter's
// generation or its NVM image (empty when they fit); for Q70 and Q71 the
// Shadow RAM's check (sim_fw1_shadow.h).
std::string SimFw1EepromCheck(const SimAdapter &adapter);

// The words a new adapter's part starts with: the image file the
// description names (relative to the host directory), else words built from
// the description: the MAC address in words 0-2 (low byte first), the
// version word 5, the PBA in words 8 and 9 (legacy or pointing to a string
// block), the size word 0x12 with a valid signature, the ETrack ID in words
// 0x42/0x43 and, on parts of 256 words and more, the MAC address blocks of
// the other ports at 0x80, 0xC0 (and 0x100) each with its own checksum; word
// 0x3F makes words 0-0x3F add up to 0xBABA (one more under eeprom_checksum =
// broken). Q70 and Q71 with a flash get the words of their flash copy the
// same way (SimFw1NvmWordsBase gives where they go). False with a reason.
bool SimFw1EepromBuildWords(const SimAdapter &adapter, const std::string &hostDirectory,
                            std::vector<uint16_t> *words, std::string *error);

// The function's MAC address: its entry of the description's list, the
// first entry when the list has none for it, else 00:1B:21:<bus>:<device>:<function << 4>.
std::vector<uint8_t> SimFw1MacOf(const SimAdapter &adapter);
// The version word 5 of built words when the description gives none.
#define SIM_FW1_DEFAULT_VERSION 0x2010u

// ---- Device side (sim_fw1.cpp) -------------------------------------------------------------
struct SimFw1Eeprom;
SimFw1Eeprom *SimFw1EepromCreate(SimDevice *device);
void SimFw1EepromRelease(SimFw1Eeprom *eeprom);
// Register accesses the EEPROM answers: true when the offset is its own.
bool SimFw1EepromRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1EepromWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// ---- What tests look at --------------------------------------------------------------------
// The device's part (null without one) and the reloads it was asked for.
SimEeprom *SimFw1EepromPart(SimDevice *device);
// The same for a record being made, and whether its words are flash-backed.
SimEeprom *SimFw1EepromPartOf(SimFw1Eeprom *eeprom);
bool SimFw1EepromFlashBacked(const SimFw1Eeprom *eeprom);
uint64_t SimFw1EepromReloads(SimDevice *device);
