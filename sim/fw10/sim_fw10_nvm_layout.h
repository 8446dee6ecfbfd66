// The flash of the 10-gigabit generations with a Shadow RAM (J46 and the J47
// family) as the simulated adapter is made with and as update images of it
// are built: the two Shadow RAM banks at the start of the flash (the first
// one valid), then the modules the bank's pointer words locate, each in an
// area of the size the family's code gives it:
//
//   module              J46 pointer / size      J47 family pointer / size
//   7  option ROM       word 5 / 0x80000 (cut)  word 5 / word 65 x 4 KiB
//   9  PHY firmware     word 4 / 0x40000        word 4 / word 65 x 4 KiB (J47 only)
//   21 firmware         word 15 / 0x40000       word 58 / word 65 x 4 KiB
//   30 free area (FPA)  word 62 / 0x40000       word 64 / word 65 x 4 KiB
//
// Pointer words count 4 KiB sectors with bit 15 set. An area that does not
// fit in the flash is left out (its pointer word 0xFFFF); the option ROM is
// placed last and its J46 area is cut at the flash end. The free area is
// erased. The firmware module keeps the generation's version: on J46 the
// manageability pointers and the version block ("DATE:21-7-17 REV:2.3" by
// default) at its start, on the J47 family the version word at module byte
// 656 ("REV:%d.%d"). Signed modules (J47: 7, 9, 21; J47EM_x and J47EM_a:
// 7, 21) carry a signature header at their start (the option ROM's at its
// area size - 660): the module size at byte 24, the security revision at
// 40, the LAD module id at 60, a 260-byte key at 128 and the device ID at
// 644. Module bodies hold a pattern of the module and the NVM version, so
// two images of different versions differ in every module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_host.h"
#include "sim_orom_image.h"

// Module ids of the flash layout.
#define SIM_FW10_MODULE_SHADOW_RAM 0u
#define SIM_FW10_MODULE_OPTION_ROM 7u
#define SIM_FW10_MODULE_PHY 9u
#define SIM_FW10_MODULE_FIRMWARE 21u
#define SIM_FW10_MODULE_FPA 30u

// Shadow RAM pointer words of the modules.
#define SIM_FW10_WORD_PHY_POINTER 4u
#define SIM_FW10_WORD_OPTION_ROM_POINTER 5u
#define SIM_FW10_WORD_J46_FIRMWARE_POINTER 15u
#define SIM_FW10_WORD_J46_FPA_POINTER 62u
#define SIM_FW10_WORD_J47_FIRMWARE_POINTER 58u
#define SIM_FW10_WORD_J47_FPA_POINTER 64u
#define SIM_FW10_WORD_J47_FPA_SIZE 65u // in 4 KiB sectors
// Words that describe the option ROM to its boot agent: the version word of
// its PXE image, the boot capabilities it offers and the version word of its
// iSCSI image.
#define SIM_FW10_WORD_PXE_VERSION 0x32u
#define SIM_FW10_WORD_BOOT_CAPABILITIES 0x33u
#define SIM_FW10_WORD_ISCSI_VERSION 0x36u
#define SIM_FW10_POINTER_SECTORS 0x8000u // bit 15: the pointer counts 4 KiB sectors
#define SIM_FW10_SECTOR_BYTES 4096u

// The signature header of a signed module (byte offsets in the header).
#define SIM_FW10_SIGNED_SIZE 24u            // u32: the module's bytes
#define SIM_FW10_SIGNED_SECURITY_REVISION 40u // u32
#define SIM_FW10_SIGNED_LAD_MODULE_ID 60u    // u32
#define SIM_FW10_SIGNED_KEY 128u             // 260 bytes
#define SIM_FW10_SIGNED_KEY_BYTES 260u
#define SIM_FW10_SIGNED_DEVICE_ID 644u       // u16
#define SIM_FW10_SIGNED_HEADER_BYTES 648u
#define SIM_FW10_OPTION_ROM_HEADER_FROM_END 660u // the option ROM's header: area size - 660
#define SIM_FW10_J47_FIRMWARE_VERSION 656u   // u16 in module 21: major (high byte), minor

// Parameters of a generated flash. Zero fields take the generation's
// defaults; the device's own words (MAC addresses, PBA) are filled unless
// fillIdentity is false (an update image: those words are left erased).
struct SimFw10FlashImageSpec {
    uint16_t deviceId = 0x1528;   // the generation; also the signature headers' device ID
    uint32_t flashBytes = 0;      // the image's size (0: 1 MiB on J46, 2 MiB on the J47 family)
    uint16_t nvmVersion = 0;      // word 24 (0: J46 0x1380 "1.38.0", J47 family 0x2004 "2.04")
    uint32_t etrack = 0;          // words 45 (low) and 46 (0: 0x80001A2B)
    uint32_t securityRevision = 1; // signed modules' headers (the J47 family)
    uint16_t headerDeviceId = 0;  // the signature headers' device ID (0: deviceId)
    uint32_t ladModuleIdSeed = 0; // added to each signed module's LAD module id (0x100 x module)
    uint32_t keySeed = 0;         // non-zero: another signer's key block in the headers
    uint16_t firmwareRevision = 0; // J46: the version block's revision word (0: 0x0203, "REV:2.3");
                                   // the J47 family: the word at module 21 + 656 (0: 0x0105, "REV:1.5")
    bool fillIdentity = true;     // LAN and serial MAC addresses and the PBA
    uint8_t bus = 0;              // the default MAC addresses: 00:AA:<bus>:00:<port>:<device>
    uint8_t device = 0;
    std::vector<std::vector<uint8_t>> macAddresses; // ports 0, 1 (as the host key mac_address)
    std::string pba;              // as the host key eeprom_pba (empty: G12345-000)
    bool checksumBroken = false;  // the checksum word one off
    // Non-zero: the words an update keeps of a device beyond its MAC
    // addresses and PBA carry values of this seed (see
    // SimFw10PutKeptWords), so that two flashes of seeds whose XOR is 0xFF
    // differ in every bit an update keeps.
    uint8_t keptWordsSeed = 0;
};

// Where the kept-word areas of SimFw10PutKeptWords lie (Shadow RAM word
// offsets, behind the generated sections and inside J46's 2048-word bank).
#define SIM_FW10_KEPT_SECTION7 0xC0u   // pointer word 7: 8 words, a length word of 7 first
#define SIM_FW10_KEPT_SECTION8 0xC8u   // pointer word 8: the same
#define SIM_FW10_KEPT_ISCSI 0xD0u      // pointer word 0x17: "iS" and a 16-byte block
#define SIM_FW10_KEPT_VLAN 0xD8u       // pointer word 0x20: "VL" and a 16-byte block
#define SIM_FW10_KEPT_BLOCK27 0xE0u    // pointer word 0x27: 9 words
#define SIM_FW10_KEPT_BLOCK28 0xF0u    // pointer word 0x28: 6 words
#define SIM_FW10_KEPT_ALT_MAC 0xF8u    // pointer word 0x37: 6 words
#define SIM_FW10_KEPT_VPD 0x100u       // pointer word 0x2F: a VPD in 128 (J47 family: 512) words
#define SIM_FW10_KEPT_SECTIONS 0x300u  // J47 family: manageability sections 2-6, 8 words apart
#define SIM_FW10_KEPT_WORDS_J23 0x180u // J23: the EEPROM words the areas need (not on a 256-word part)

// Fills the kept words of a generated Shadow RAM (words of the generation of
// deviceId; on J23 its EEPROM words, J46's areas) with values of the seed: the areas above with their pointer
// words (the same for every seed), their contents and words 0x30-0x36 and
// 0x38 (seed values); on the J47 family also words 1, 0x10 (bit 11 clear:
// the option ROM stays allowed) and 0x2C,
// the kept words of block 6 and of the LAN blocks, and the sections of
// manageability pointers 2-6, each with its length word of 4 and its CRC-8
// (the manageability block's CRC-8 renewed). The checksum is the caller's.
void SimFw10PutKeptWords(uint16_t deviceId, uint8_t seed, std::vector<uint16_t> *words);

// Where a module of a generated flash lies (byte offsets in the flash).
struct SimFw10FlashModule {
    uint32_t module = 0;
    uint32_t pointerWord = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    bool isSigned = false;
    uint32_t headerOffset = 0; // signed: where its signature header starts (flash offset)
};

// The combination of expansion-ROM images a generated flash of that NVM
// version carries in its option ROM (the build number follows the version,
// so images of two versions differ in it), which its Shadow RAM's boot
// words describe.
SimOromSpec SimFw10OptionRomSpec(uint16_t nvmVersion);

// Whether the device ID is of a generation with this layout (J46, J47,
// J47EM_x, J47EM_a physical functions).
bool SimFw10HasFlashLayout(uint16_t deviceId);
// The flash size a generation's adapter has when its host does not say
// (0 for the other generations).
uint32_t SimFw10DefaultFlashBytes(uint16_t deviceId);
// The modules a flash of that size holds, in flash order (none for another
// generation).
std::vector<SimFw10FlashModule> SimFw10FlashModules(uint16_t deviceId, uint32_t flashBytes);
// The parameters of an adapter's own (factory) flash: its device ID, flash size
// (nvm_size - 0x20000), versions (eeprom_version, eeprom_etrack), security
// revision (min_srev), MAC addresses, PBA and checksum setting.
SimFw10FlashImageSpec SimFw10FactoryFlashSpec(const SimAdapter &adapter);
// The whole flash image (spec.flashBytes bytes, or the default size): the
// Shadow RAM words in the first bank, the second bank erased, the modules.
// False with a reason for a device ID without this layout or a flash too
// small for both banks.
bool SimFw10BuildFlashImage(const SimFw10FlashImageSpec &spec, std::string *image, std::string *error);
// The Shadow RAM words of that flash alone (its first bank).
std::vector<uint16_t> SimFw10FlashShadowRamWords(const SimFw10FlashImageSpec &spec);
