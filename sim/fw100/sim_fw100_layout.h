// The flash layout of the synthetic image the simulated 100-gigabit
// firmware starts from, and the record formats inside its modules.
#pragma once

#include <cstdint>

// Modules (pointer words in 4 KiB units, sizes in 4 KiB units per bank).
#define SIM_FW100_NVM_POINTER 0x8020u // 0x020000
#define SIM_FW100_NVM_SIZE 0x200u     // 2 MiB per bank
#define SIM_FW100_OROM_POINTER 0x8420u // 0x420000
#define SIM_FW100_OROM_SIZE 0x100u     // 1 MiB per bank
#define SIM_FW100_NETLIST_POINTER 0x8620u // 0x620000
#define SIM_FW100_NETLIST_SIZE 0x80u      // 512 KiB per bank
// The netlist type of every netlist the emulator builds: identity-block
// word 6 holds its four decimal digits.
#define SIM_FW100_NETLIST_TYPE_WORD 0x0015u
#define SIM_FW100_NETLIST_TYPE 15u

// Shadow RAM areas (word offsets).
#define SIM_FW100_GFID_AREA 0x0800u
#define SIM_FW100_PFA_AREA 0x1000u
#define SIM_FW100_VPD_AREA 0x6000u
#define SIM_FW100_ALT_AREA 0x6200u
#define SIM_FW100_SKIPPED_WORDS 512u // words of the VPD and ALT areas the checksum skips

// Security header of a module (660 bytes on most chips; see
// SimFw100CssLayoutOf for the chips whose header is larger).
#define SIM_FW100_CSS_SIZE 660u
#define SIM_FW100_CSS_LENGTH 4u // the header's dwords after its first 16 bytes
#define SIM_FW100_CSS_MODULE_SIZE 24u
#define SIM_FW100_CSS_SREV 40u
#define SIM_FW100_CSS_MODULE_ID 60u
#define SIM_FW100_CSS_KEY 128u
#define SIM_FW100_CSS_SIGNATURE 388u
#define SIM_FW100_CSS_DEVICE_ID 644u

// The security header of a device's modules: its size and where its signing
// key, signature and device ID lie (the module size, revision and module ID
// are at the same offsets on every chip). The W27 devices (0x12D0-0x12DE)
// carry a 1684-byte header without key or signature, the devices
// 0x579B-0x579F a 916-byte one; the others the 660-byte header above.
struct SimFw100CssLayout {
    uint32_t size;
    uint32_t key, keyLength;             // keyLength 0: no key
    uint32_t signature, signatureLength; // signatureLength 0: no signature
    uint32_t deviceId;
    // The byte offset of the shadow RAM copy in an NVM bank: past the
    // header, at a multiple of 64 (SIM_FW100_BANK_SR_COPY for 660 bytes).
    uint32_t shadowRamCopy;
};
SimFw100CssLayout SimFw100CssLayoutOf(uint16_t deviceId);
// The 660-byte header of most chips.
SimFw100CssLayout SimFw100DefaultCssLayout(void);
// A module's security header at Header, in the layout css: zeros, its
// length, module size, security revision, module ID, the key and signature
// fills and the device ID.
void SimFw100PutSecurityHeader(uint8_t *Header, const SimFw100CssLayout &css, uint32_t moduleBytes, uint32_t srev,
                               uint16_t moduleId, uint16_t deviceId);
// Whether the firmware of the device authenticates its netlist: the W27
// devices, whose netlists always carry a signing header, report it in the
// NVM management capability and refuse a netlist bank below the minimal
// revision of TLV 0x146 (or its fuse); the other devices do neither.
bool SimFw100AuthenticatesNetlist(uint16_t deviceId);
// The shadow RAM copy inside an NVM bank: after the 660-byte header, aligned to 32 words.
#define SIM_FW100_BANK_SR_COPY 704u

// PFA TLVs
#define SIM_FW100_TLV_PBA 0x16u
#define SIM_FW100_TLV_MIN_SREV 0x130u
#define SIM_FW100_TLV_SERIAL 0x133u
#define SIM_FW100_TLV_MIN_SREV_FACTORY 0x146u
#define SIM_FW100_TLV_LAN_MAC 0x10Fu
// The signing root-of-trust revocation structure (38 bytes) of an NVM that carries one.
#define SIM_FW100_TLV_ROT_REVOCATION 0x150u
#define SIM_FW100_ROT_REVOCATION_WORDS 19u
#define SIM_FW100_TLV_VPD 0x2Fu
// The LAN MAC table: one entry per PF, three address words and a reserved word.
#define SIM_FW100_LAN_MAC_ENTRIES 8u
#define SIM_FW100_LAN_MAC_ENTRY_WORDS 4u

// Versions of the synthetic image (the first banks), and of the older image
// in the second banks.
#define SIM_FW100_NVM_VERSION 0x4028u // 4.40
#define SIM_FW100_ETRACK 0x8001A2B3u
#define SIM_FW100_OLD_NVM_VERSION 0x401Eu // 4.30
#define SIM_FW100_OLD_ETRACK 0x80019F00u
#define SIM_FW100_OROM_CIVD 0x02012C01u // 2.300.1
#define SIM_FW100_PBA "G12345-000"
// The board's VPD (in the PFA): its name and engineering change level; the
// part number is the PBA, the serial number the adapter's, as sixteen
// hexadecimal digits, and the family version the NVM version.
#define SIM_FW100_VPD_NAME "Tarvo(R) Ethernet Network Adapter W26"
#define SIM_FW100_VPD_EC "A12"
