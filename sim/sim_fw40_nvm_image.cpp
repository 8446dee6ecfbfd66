// Synthetic 40-gigabit NVM images: the factory layout with the device fields
// the update carries from the device into a new image.
#include "sim_fw40_nvm_image.h"

#include <cstring>

#include "kepbytes.h"

namespace {
// Fills a base NVM image with device fields that can be recomputed from the spec.
// SimFw40BuildNvmImage gets the image from SimFw40BuildImage, and BuildFields writes tables and
// the pointers to them into the first bank. The checksum goes in after the fields, and the bank is
// copied over the second one last, so both banks agree. Every address comes from
// SimFw40NvmImageMac, so copies of one address in different places match.
constexpr uint16_t kControlFlat = 0x1000;
constexpr uint32_t kLanPointerWord = 24; // EMP settings + 24: relative pointer of the LAN table
constexpr uint32_t kBmcPointerWord = 23;
constexpr uint32_t kOemWord = 4;
constexpr uint32_t kPfAllocationPointerWord = 5;
constexpr uint16_t kPortMacBase = 60;
constexpr uint16_t kSerialMacBase = 70;

// Offsets count 16-bit words: word 0x3F is bytes 0x7E and 0x7F.
void Put(uint8_t *bank, uint32_t word, uint16_t value) { KepPutLe16(bank + 2 * word, value); }

void PutMac(uint8_t *bank, uint32_t word, const SimMac &mac)
{
    for (uint32_t k = 0; k < 3; k++) {
        // The earlier byte goes in the low half, so 00 AA becomes 0xAA00 and lies in the bank in
        // address order.
        Put(bank, word + k, static_cast<uint16_t>(mac[2 * k] | mac[2 * k + 1] << 8));
    }
}

uint16_t MacWord(const SimMac &mac, uint32_t k) { return static_cast<uint16_t>(mac[2 * k] | mac[2 * k + 1] << 8); }

// The high byte falls as k rises: for base 60 and n = 1, k = 0 gives 12 (0x0C3C) and k = 2 gives
// 10 (0x0A3C).
uint16_t FieldId(uint16_t base, uint32_t n, uint32_t k) { return static_cast<uint16_t>(((n * 10 + 2 - k) << 8) | base); }

void BuildFields(uint8_t *bank, const SimFw40NvmImageSpec &spec)
{
    Put(bank, 0x00, static_cast<uint16_t>(0x0040 | (spec.flat ? kControlFlat : 0)));
    Put(bank, 0x07, SIM_FW40_NVM_AUTO_POINTERS);
    // LAN and BMC tables through the EMP settings.
    const uint32_t emp = SIM_FW40_NVM_EMP_SETTINGS;
    Put(bank, 0x48, emp);
    Put(bank, emp + kOemWord, spec.oemWord);
    // The value is the distance from the pointer's own word to the size word just before the
    // table, hence the minus one.
    Put(bank, emp + kLanPointerWord, static_cast<uint16_t>(SIM_FW40_NVM_LAN_TABLE - (emp + kLanPointerWord) - 1));
    Put(bank, emp + kBmcPointerWord, static_cast<uint16_t>(SIM_FW40_NVM_BMC_TABLE - (emp + kBmcPointerWord) - 1));
    // The size in words sits from bit 5 up: 64 words would read 0x0800.
    Put(bank, SIM_FW40_NVM_LAN_TABLE - 1, SIM_FW40_NVM_PFS * 4u << 5);
    Put(bank, SIM_FW40_NVM_BMC_TABLE - 1, SIM_FW40_NVM_PFS * 3u << 5);
    // This pointer is absolute and names the size word itself, so the SAN entries start one word
    // later.
    Put(bank, 0x28, SIM_FW40_NVM_SAN_TABLE);
    Put(bank, SIM_FW40_NVM_SAN_TABLE, SIM_FW40_NVM_PFS * 3u << 5);
    for (uint32_t pf = 0; pf < SIM_FW40_NVM_PFS; pf++) {
        // LAN entries are four words apart though an address fills three; BMC and SAN entries are
        // packed.
        PutMac(bank, SIM_FW40_NVM_LAN_TABLE + 4 * pf, SimFw40NvmImageMac(spec, 0, pf));
        PutMac(bank, SIM_FW40_NVM_BMC_TABLE + 3 * pf, SimFw40NvmImageMac(spec, 2, pf));
        PutMac(bank, SIM_FW40_NVM_SAN_TABLE + 1 + 3 * pf, SimFw40NvmImageMac(spec, 1, pf));
    }
    // PF allocation: a length word and its body.
    Put(bank, emp + kPfAllocationPointerWord,
        static_cast<uint16_t>(SIM_FW40_NVM_PF_ALLOCATION - (emp + kPfAllocationPointerWord)));
    // The relative pointer above leads to this length word, which does not count itself.
    Put(bank, SIM_FW40_NVM_PF_ALLOCATION, SIM_FW40_NVM_PF_ALLOCATION_WORDS);
    for (uint32_t i = 0; i < SIM_FW40_NVM_PF_ALLOCATION_WORDS; i++) {
        Put(bank, SIM_FW40_NVM_PF_ALLOCATION + 1 + i, static_cast<uint16_t>(spec.pfAllocationSeed + i));
    }
    // The auto-generated pointers section: serial and port MAC addresses, PF-to-port table.
    const uint32_t section = SIM_FW40_NVM_AUTO_POINTERS;
    Put(bank, section + 7, SIM_FW40_NVM_SERIAL_MAC);
    Put(bank, section + 11, SIM_FW40_NVM_PORT_MAC_FIRST);
    Put(bank, section + 13, SIM_FW40_NVM_PORT_MAC_SECOND);
    Put(bank, section + 21, SIM_FW40_NVM_PF_PORT_TABLE);
    Put(bank, SIM_FW40_NVM_PORT_MAC_FIRST - 1, SIM_FW40_NVM_PORTS * 2u << 5);
    PutMac(bank, SIM_FW40_NVM_SERIAL_MAC, SimFw40NvmImageMac(spec, 5, 0));
    for (uint32_t port = 0; port < SIM_FW40_NVM_PORTS; port++) {
        SimMac mac = SimFw40NvmImageMac(spec, 3, port);
        // A port's address is split: words 0 and 1 go to the first table, word 2 to the second,
        // both with a stride of two words.
        Put(bank, SIM_FW40_NVM_PORT_MAC_FIRST + 2 * port, MacWord(mac, 0));
        Put(bank, SIM_FW40_NVM_PORT_MAC_FIRST + 2 * port + 1, MacWord(mac, 1));
        Put(bank, SIM_FW40_NVM_PORT_MAC_SECOND + 2 * port, MacWord(mac, 2));
    }
    for (uint32_t pf = 0; pf < SIM_FW40_NVM_PFS; pf++) {
        // Functions are dealt round the ports: with 4 ports, function 5 gets port 1. Those past
        // spec.pfs get all ones. spec.ports must not be 0 when spec.pfs is above 0.
        uint32_t port = pf < spec.pfs ? pf % spec.ports : 0xFFFFFFFFu;
        Put(bank, SIM_FW40_NVM_PF_PORT_TABLE + 2 * pf, static_cast<uint16_t>(port));
        Put(bank, SIM_FW40_NVM_PF_PORT_TABLE + 2 * pf + 1, static_cast<uint16_t>(port >> 16));
    }
    // Immediate fields: the ids of the port and serial MAC words with the builder's addresses.
    if (spec.immediateFields) {
        // Starts past the count word, which is filled in once the id and value pairs are written.
        uint32_t at = SIM_FW40_NVM_IMMEDIATE_FIELDS + 1;
        for (uint32_t port = 0; port < SIM_FW40_NVM_PORTS; port++) {
            SimMac mac = SimFw40NvmImageMac(spec, 3, port);
            for (uint32_t k = 0; k < 3; k++) {
                Put(bank, at++, FieldId(kPortMacBase, port, k));
                Put(bank, at++, MacWord(mac, k));
            }
        }
        SimMac serial = SimFw40NvmImageMac(spec, 5, 0);
        for (uint32_t k = 0; k < 3; k++) {
            Put(bank, at++, FieldId(kSerialMacBase, 0, k));
            Put(bank, at++, MacWord(serial, k));
        }
        // Six words a port and six for the serial address: 4 ports would give 30.
        Put(bank, SIM_FW40_NVM_IMMEDIATE_FIELDS, static_cast<uint16_t>(at - SIM_FW40_NVM_IMMEDIATE_FIELDS - 1));
        Put(bank, 0x4E, SIM_FW40_NVM_IMMEDIATE_FIELDS);
    }
}
} // namespace

SimFw40NvmImageSpec SimFw40DefaultNvmImageSpec(void)
{
    SimFw40NvmImageSpec spec;
    spec.versions.mapVersion = 0x2047;
    return spec;
}

SimMac SimFw40NvmImageMac(const SimFw40NvmImageSpec &spec, uint32_t kind, uint32_t index)
{
    // Kind and index have bytes of their own, so addresses of one seed differ while the index
    // stays below 256. BuildFields uses kind 0 for LAN, 1 SAN, 2 BMC, 3 port and 5 serial.
    return SimMac{0x00, 0xAA, spec.macSeed, static_cast<uint8_t>(kind), static_cast<uint8_t>(index), 0x00};
}

std::vector<uint8_t> SimFw40BuildNvmImage(const SimFw40NvmImageSpec &spec)
{
    std::vector<uint8_t> image = SimFw40BuildImage(SimFw40MacType(spec.deviceId), spec.versions);
    uint8_t *bank = image.data();
    BuildFields(bank, spec);
    Put(bank, 0x3F, SimFw40Checksum(bank));
    std::memcpy(image.data() + SIM_FW40_SR_BANK_SIZE, bank, SIM_FW40_SR_BANK_SIZE);
    return image;
}

uint16_t SimFw40ImageWord(const std::vector<uint8_t> &image, uint32_t word)
{
    // The caller must keep 2 * word + 2 within the image's size.
    return KepGetLe16(image.data() + 2 * word);
}
