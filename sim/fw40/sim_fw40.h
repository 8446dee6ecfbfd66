// The simulated 40-gigabit firmware behind a "40g" adapter's BAR0: a
// register file with side effects, the admin queue on the PF, Tools AQ and
// VF register sets (descriptor rings in the DMA memory of the simulated
// kernel driver, processed on each tail write), a dispatcher of the
// firmware, resource, capability, register and NVM commands, and an NVM
// model (a flash image with two Shadow RAM banks and a module map) kept in
// the adapter's NVM file. Commands it does not model answer the firmware's
// "not supported" code (3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_device.h"

// Shared-code MAC types the firmware behaves as (from the PCI device ID).
enum : uint16_t { SIM_FW40_MAC_FIRST = 1, SIM_FW40_MAC_SECOND = 3 };

// Versions the factory image carries.
struct SimFw40Versions {
    uint16_t firmwareMajor = 8; // EMP image (module 21), reported by 0x0001
    uint16_t firmwareMinor = 5;
    uint16_t nvmVersion = 0x6001;    // Shadow RAM word 0x18 (major bits 15-12, minor bits 7-0)
    uint32_t etrack = 0x80003A2Bu;   // words 0x2D (low) and 0x2E (high)
    uint16_t mapVersion = 0x0011;    // word 0x29
    uint16_t structureWord = 0x4003; // word 0x2B
};

// Fixed facts of the firmware.
#define SIM_FW40_FIRMWARE_BUILD 0x0000E1A5u
#define SIM_FW40_API_MAJOR 1u
#define SIM_FW40_SR_BANK_SIZE 0x10000u
#define SIM_FW40_SR_WORDS (SIM_FW40_SR_BANK_SIZE / 2u)
#define SIM_FW40_SR_SIZE_EXPONENT 6u // 512 << 6 words
#define SIM_FW40_FLASH_SIZE 0x800000u // the layout's flash; smaller NVM files hold what fits
#define SIM_FW40_CHECKSUM_BASE 0xBABAu

// The flat layout (sim_fw40_transition.cpp): the NVM bank at the flash
// start holds both Shadow RAM banks, its second copy follows it, and the
// firmware (in a flat image the transition firmware) lies behind that copy
// (word 0x0B); the option ROM has its own area (words 0x44/0x45).
#define SIM_FW40_FLAT_BANK_SIZE 0x20000u
#define SIM_FW40_FLAT_TFW_OFFSET (2u * SIM_FW40_FLAT_BANK_SIZE)
#define SIM_FW40_FLAT_OPTION_ROM 0x200000u
#define SIM_FW40_FLAT_OPTION_ROM_SIZE 0x40000u
#define SIM_FW40_EMP_SIZE 0x138000u // the EMP image of the second generation (the only one with a flat NVM)
// The mark of a transition firmware in its EMP image: "TFW" at byte 972,
// then the rearrangement it performs (0x20 to flat, 0x40 to structured).
#define SIM_FW40_TFW_MARK "TFW"
#define SIM_FW40_TFW_MARK_BYTE 972u
#define SIM_FW40_TFW_MARK_SIZE 4u
#define SIM_FW40_REARRANGE_TO_FLAT 0x20u
#define SIM_FW40_REARRANGE_TO_STRUCTURED 0x40u

// The shared-code MAC type of a device ID (1 first generation, 3 second,
// 0 for a device this firmware does not run on).
uint16_t SimFw40MacType(uint16_t deviceId);
// The firmware API minor version the firmware of a MAC type reports.
uint16_t SimFw40ApiMinor(uint16_t macType);

// Builds the flash layout every image starts from (SIM_FW40_FLASH_SIZE
// bytes): Shadow RAM banks at 0 and 0x10000 with their pointer words, PBA,
// protected blocks and checksum, the module regions of the module map, the
// EMP image with its version at byte 968. The factory image of an adapter
// adds its own fields to it (sim_fw40_nvm_image.h).
std::vector<uint8_t> SimFw40BuildImage(uint16_t macType, const SimFw40Versions &versions);
// Areas the firmware checks by CRC: an area's first word is its length N in
// words (itself included); the low byte of the word after it holds the
// CRC-8 (polynomial 0x07, initial 0) of its words, each fed low byte first.
// SimFw40SealArea writes the length word and the CRC, keeping the high byte
// of the CRC word.
uint8_t SimFw40AreaCrc(const uint8_t *area, uint16_t words);
void SimFw40SealArea(uint8_t *area, uint16_t words);
// The Shadow RAM checksum of a bank (0xBABA minus the sum of every word but
// word 0x3F and the 512-word areas at words 0x2F and 0x3E).
uint16_t SimFw40Checksum(const uint8_t *bank);

// The family's row of the family model table (sim_family.h), and the
// entries it names (sim_fw40_family_row.cpp).
struct SimFamilyModel;
extern const SimFamilyModel kSimFw40Model;
bool SimFw40ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimFw40WriteRegister(SimDevice *device, uint32_t offset, uint32_t value);
void *SimFw40CreateState(SimDevice *device);
void SimFw40ReleaseState(void *state);
// The command flags (byte 16) of the last NVM update the firmware wrote, for
// tests that check what a road asked of it; 0 before any.
uint8_t SimFw40LastUpdateFlags(SimDevice *device);
// The port LEDs: GPIO pins 22 + port drive the ports' LEDs (function 1,
// the port in bits 1-0); pin 26 is listed as an LED pin but belongs to no
// port (bit 3). Each write that changes a pin's LED mode (bits 16-12) is
// kept with the timer value it came at.
#define SIM_FW40_LED_FIRST_PIN 22u
#define SIM_FW40_LED_UNASSIGNED_PIN 26u
struct SimFw40LedChange {
    uint64_t atUs;
    uint32_t pin;
    uint32_t mode;
};
std::vector<SimFw40LedChange> SimFw40LedChanges(SimDevice *device);

// The writes of the IEEE test modes, in order: a SerDes window register
// (the window address and the merged value), a lane register (0x8C260 +
// 4 x lane), or the PHY-debug command (its flags byte as the value).
enum SimFw40TestWriteKind : uint8_t { SIM_FW40_WINDOW, SIM_FW40_LANE, SIM_FW40_PHY_DEBUG };
struct SimFw40TestWrite {
    SimFw40TestWriteKind kind;
    uint32_t address;
    uint32_t value;
    bool operator==(const SimFw40TestWrite &other) const = default;
};
std::vector<SimFw40TestWrite> SimFw40TestWrites(SimDevice *device);
// A SerDes window register as the host last wrote it (0 until written).
uint32_t SimFw40WindowRegister(SimDevice *device, uint32_t address);
// How often the host wrote the window's address register.
uint64_t SimFw40WindowAddressWrites(SimDevice *device);
// The native driver's admin channel and NVM requests on the tool's
// driverless road (sim_fw40_basedriver.cpp; the family model's hooks).
int32_t SimFw40DriverCommand(SimDevice *device, uint16_t opcode, uint8_t *data, uint32_t *length);
int32_t SimFw40DriverRead(SimDevice *device, uint16_t opcode, bool event, uint8_t *data, uint32_t *length);
bool SimFw40DriverNvm(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length,
                      int32_t *status);
