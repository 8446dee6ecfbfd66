// Synthetic 40-gigabit NVM images: the factory layout with the device fields
// the update carries from the device into a new image.
#include "sim_fw40_nvm_image.h"

#include <cstdio>
#include <cstring>

#include "kepbytes.h"
#include "kepvendorid.h"
#include "sim_fw40_i.h"
#include "sim_fw_vpd.h"
#include "sim_fw40_kept_words.h"

namespace {
constexpr uint16_t kControlFlat = 0x1000;
constexpr uint32_t kLanPointerWord = 24; // EMP settings + 24: relative pointer of the LAN table
constexpr uint32_t kBmcPointerWord = 23;
constexpr uint32_t kOemWord = 4;
constexpr uint32_t kPfAllocationPointerWord = 5;
constexpr uint16_t kPortMacBase = 60;
constexpr uint16_t kSerialMacBase = 70;
// The EMP image (pointer word 0x0B) starts with its signed header.
constexpr uint8_t kEmpPointer = 0x0B;
// Signed modules a flat NVM holds, by their pointer words in either layout:
// the NVM bank (module 14, and its second copy one bank further) and the
// option ROM (module 7) in the flat form, at the area word 0x44 names.
constexpr uint8_t kNvmBankPointer = 0x42;
constexpr uint32_t kNvmBankModule = 14;
constexpr uint32_t kFlatOptionRomPointer = 0x44;
constexpr uint32_t kOptionRomModule = 7;
constexpr uint32_t kOptionRomPointer = 0x05;
// The PCIe alternate area's pointer word (the layout places the area).
constexpr uint32_t kPcieAlternatePointer = 0x3E;

void Put(uint8_t *bank, uint32_t word, uint16_t value) { KepPutLe16(bank + 2 * word, value); }

void PutMac(uint8_t *bank, uint32_t word, const SimMac &mac)
{
    for (uint32_t k = 0; k < 3; k++) {
        Put(bank, word + k, static_cast<uint16_t>(mac[2 * k] | mac[2 * k + 1] << 8));
    }
}

uint16_t MacWord(const SimMac &mac, uint32_t k) { return static_cast<uint16_t>(mac[2 * k] | mac[2 * k + 1] << 8); }

uint16_t FieldId(uint16_t base, uint32_t n, uint32_t k) { return static_cast<uint16_t>(((n * 10 + 2 - k) << 8) | base); }

// The secure area: word 1 the header (device identification, image
// version, PBA, port and manageability MAC addresses present), words 2 and 3
// the ETrack ID, words 4-8 the PBA text, and the LAN MAC address of PCI
// device d, function f at word 10 + 24 d + 3 f.
void BuildSecureArea(uint8_t *bank, const SimFw40NvmImageSpec &spec)
{
    const uint32_t area = SIM_FW40_NVM_SECURE_AREA;
    const uint16_t pba[] = {0x4835, 0x3839, 0x3230, 0x2D30, 0x3035}; // "H58920-005", as in the PBA block
    Put(bank, 0x59, area);
    Put(bank, area, 10 + 3 * SIM_FW40_NVM_PFS);
    Put(bank, area + 1, 0x001F);
    Put(bank, area + 2, static_cast<uint16_t>(spec.versions.etrack));
    Put(bank, area + 3, static_cast<uint16_t>(spec.versions.etrack >> 16));
    for (uint32_t i = 0; i < sizeof pba / sizeof pba[0]; i++) {
        Put(bank, area + 4 + i, pba[i]);
    }
    for (uint32_t pf = 0; pf < SIM_FW40_NVM_PFS; pf++) {
        PutMac(bank, area + 10 + 24 * (pf / 8) + 3 * (pf % 8), SimFw40NvmImageMac(spec, 0, pf));
    }
}

// A VPD: the identifier string, the read-only part (part number, EC level,
// serial number, checksum) and the end tag, byte k of the area in the low
// byte of word k / 2.
void BuildVpd(uint8_t *bank, const std::string &serial)
{
    const std::vector<uint8_t> bytes =
        SimFwBuildVpd("Tarvo(R) Ethernet Converged Network Adapter", "H58920-005", serial);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        Put(bank, SIM_FW40_NVM_VPD + static_cast<uint32_t>(i / 2),
            static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
    }
}

// The option ROM, a PXE image: header 0xAA55, the PCIR record at 0x1C with
// the vendor and device IDs and a length of two 512-byte units, the UNDI
// structure the header names, and the 74-byte CIVD
// record at 0x400 whose bytes sum to zero.
void BuildOptionRom(uint8_t *rom, uint16_t deviceId, uint32_t civd)
{
    constexpr uint32_t kCivd = 0x400;
    constexpr uint32_t kCivdSize = 74;
    std::memset(rom, 0, kCivd + kCivdSize);
    KepPutLe16(rom, 0xAA55);
    KepPutLe16(rom + 0x18, 0x1C);
    std::memcpy(rom + 0x1C, "PCIR", 4);
    KepPutLe16(rom + 0x1C + 4, KEP_VENDOR_ID);
    KepPutLe16(rom + 0x1C + 6, deviceId);
    KepPutLe16(rom + 0x1C + 0x10, 2);
    rom[0x1C + 0x15] = 0x80; // last image
    // A PXE image: the header names its UNDI structure.
    constexpr uint32_t kUndi = 0x40;
    KepPutLe16(rom + 0x16, kUndi);
    std::memcpy(rom + kUndi, "UNDI", 4);
    uint8_t *record = rom + kCivd;
    std::memcpy(record, "$CIV", 4);
    KepPutLe32(record + 5, civd);
    record[9] = 4;
    std::memcpy(record + 10, "SIM4", 4);
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < kCivdSize; i++) {
        sum = static_cast<uint8_t>(sum + record[i]);
    }
    record[kCivdSize - 1] = static_cast<uint8_t>(0x100 - sum);
}

// A structured image of the second generation (the one that can be flat)
// carries what a flat NVM's signed modules carry, so that a flat device's
// modules and the image agree on their signed headers: the NVM bank's
// header in both copies, and, when the image description asks for it, the option ROM in
// its flat form in the area word 0x44 names (where a flat NVM keeps it).
void BuildFlatSignedModules(std::vector<uint8_t> *image, const SimFw40NvmImageSpec &spec)
{
    const SimFw40Region *bank = SimFw40FindRegion(kNvmBankPointer);
    for (uint32_t copy = 0; copy < 2; copy++) {
        SimFw40PutSignedHeader(image->data() + bank->offset + (copy + 1) * bank->size - SIM_FW40_SIGNED_HEADER_SIZE,
                               bank->size, kNvmBankModule, spec.deviceId);
    }
    if (spec.flatOptionRom) {
        const std::vector<uint8_t> rom = SimFw40FlatOptionRom(*image, spec.deviceId);
        const uint32_t area = (SimFw40ImageWord(*image, kFlatOptionRomPointer) & 0x7FFFu) * SIM_FW40_SECTOR;
        std::memcpy(image->data() + area, rom.data(), rom.size());
    }
}

void BuildFields(uint8_t *bank, const SimFw40NvmImageSpec &spec)
{
    Put(bank, 0x00, static_cast<uint16_t>(0x0040 | (spec.flat ? kControlFlat : 0)));
    Put(bank, 0x07, SIM_FW40_NVM_AUTO_POINTERS);
    // LAN and BMC tables through the EMP settings.
    const uint32_t emp = SIM_FW40_NVM_EMP_SETTINGS;
    Put(bank, 0x48, emp);
    Put(bank, emp + kOemWord, spec.oemWord);
    Put(bank, emp + kLanPointerWord, static_cast<uint16_t>(SIM_FW40_NVM_LAN_TABLE - (emp + kLanPointerWord) - 1));
    Put(bank, emp + kBmcPointerWord, static_cast<uint16_t>(SIM_FW40_NVM_BMC_TABLE - (emp + kBmcPointerWord) - 1));
    Put(bank, SIM_FW40_NVM_LAN_TABLE - 1, SIM_FW40_NVM_PFS * 4u << 5);
    Put(bank, SIM_FW40_NVM_BMC_TABLE - 1, SIM_FW40_NVM_PFS * 3u << 5);
    Put(bank, 0x28, SIM_FW40_NVM_SAN_TABLE);
    Put(bank, SIM_FW40_NVM_SAN_TABLE, SIM_FW40_NVM_PFS * 3u << 5);
    for (uint32_t pf = 0; pf < SIM_FW40_NVM_PFS; pf++) {
        PutMac(bank, SIM_FW40_NVM_LAN_TABLE + 4 * pf, SimFw40NvmImageMac(spec, 0, pf));
        PutMac(bank, SIM_FW40_NVM_BMC_TABLE + 3 * pf, SimFw40NvmImageMac(spec, 2, pf));
        PutMac(bank, SIM_FW40_NVM_SAN_TABLE + 1 + 3 * pf, SimFw40NvmImageMac(spec, 1, pf));
    }
    // PF allocation: a length word and its body.
    Put(bank, emp + kPfAllocationPointerWord,
        static_cast<uint16_t>(SIM_FW40_NVM_PF_ALLOCATION - (emp + kPfAllocationPointerWord)));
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
        Put(bank, SIM_FW40_NVM_PORT_MAC_FIRST + 2 * port, MacWord(mac, 0));
        Put(bank, SIM_FW40_NVM_PORT_MAC_FIRST + 2 * port + 1, MacWord(mac, 1));
        Put(bank, SIM_FW40_NVM_PORT_MAC_SECOND + 2 * port, MacWord(mac, 2));
    }
    for (uint32_t pf = 0; pf < SIM_FW40_NVM_PFS; pf++) {
        uint32_t port = pf < spec.pfs ? pf % spec.ports : 0xFFFFFFFFu;
        Put(bank, SIM_FW40_NVM_PF_PORT_TABLE + 2 * pf, static_cast<uint16_t>(port));
        Put(bank, SIM_FW40_NVM_PF_PORT_TABLE + 2 * pf + 1, static_cast<uint16_t>(port >> 16));
    }
    // Immediate fields: the ids of the port and serial MAC words with the
    // builder's addresses (a flat NVM keeps its port and serial addresses
    // there only).
    if (spec.immediateFields || spec.flat) {
        const uint32_t area = spec.flat ? SIM_FW40_FLAT_IMMEDIATE_FIELDS : SIM_FW40_NVM_IMMEDIATE_FIELDS;
        uint32_t at = area + 1;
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
        Put(bank, area, static_cast<uint16_t>(at - area - 1));
        Put(bank, 0x4E, static_cast<uint16_t>(area));
    }
    // Words 1 and 2 and the PCIe alternate area: what an update keeps as
    // the device has it. The area's length word counts the words after it.
    if (spec.readOnlySeed != 0) {
        Put(bank, 0x01, spec.readOnlySeed);
        Put(bank, 0x02, static_cast<uint16_t>(~spec.readOnlySeed));
        const uint32_t alternate = KepGetLe16(bank + 2 * kPcieAlternatePointer);
        Put(bank, alternate, SIM_FW40_NVM_READ_ONLY_AREA_WORDS);
        for (uint32_t i = 1; i <= SIM_FW40_NVM_READ_ONLY_AREA_WORDS; i++) {
            Put(bank, alternate + i, static_cast<uint16_t>(spec.readOnlySeed + 0x0101u * i));
        }
    }
    if (spec.secureArea) {
        BuildSecureArea(bank, spec);
    }
    if (!spec.vpdSerial.empty()) {
        BuildVpd(bank, spec.vpdSerial);
    }
}
} // namespace

SimFw40NvmImageSpec SimFw40DefaultNvmImageSpec(void)
{
    SimFw40NvmImageSpec spec;
    spec.versions.mapVersion = 0x2047;
    return spec;
}

uint16_t SimFw40TableStructure(uint16_t deviceId)
{
    return SimFw40MacType(deviceId) == SIM_FW40_MAC_SECOND ? SIM_FW40_NVM_TABLE_STRUCTURE_SECOND
                                                           : SIM_FW40_NVM_TABLE_STRUCTURE;
}

SimFw40NvmImageSpec SimFw40FactoryNvmImageSpec(const SimAdapter &adapter)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.deviceId = adapter.deviceId;
    spec.macSeed = adapter.bus;
    spec.macTail = adapter.device;
    spec.versions.structureWord = SimFw40TableStructure(adapter.deviceId);
    spec.secureArea = true;
    spec.flatOptionRom = false;
    spec.readOnlySeed = adapter.readOnlySeed;
    spec.keptWordsSeed = adapter.keptWordsSeed;
    spec.checksumBroken = adapter.eepromChecksumBroken;
    char serial[16];
    std::snprintf(serial, sizeof serial, "AA%02X%02X%02X", adapter.bus, adapter.device, adapter.function);
    spec.vpdSerial = serial;
    return spec;
}

SimFw40NvmImageSpec SimFw40SampleNvmImageSpec(const SimAdapter &adapter)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.deviceId = adapter.deviceId;
    spec.versions.structureWord = SimFw40TableStructure(adapter.deviceId);
    spec.versions.nvmVersion = static_cast<uint16_t>(spec.versions.nvmVersion + 1);
    spec.versions.etrack = spec.versions.etrack + 0x15;
    return spec;
}

SimMac SimFw40NvmImageMac(const SimFw40NvmImageSpec &spec, uint32_t kind, uint32_t index)
{
    return SimMac{0x00, 0xAA, spec.macSeed, static_cast<uint8_t>(kind), static_cast<uint8_t>(index), spec.macTail};
}

std::vector<uint8_t> SimFw40BuildNvmImage(const SimFw40NvmImageSpec &spec)
{
    std::vector<uint8_t> image = SimFw40BuildImage(SimFw40MacType(spec.deviceId), spec.versions);
    uint8_t *bank = image.data();
    BuildFields(bank, spec);
    if (spec.keptWordsSeed != 0) {
        SimFw40PutKeptWords(&image, spec.keptWordsSeed);
    }
    uint8_t *empHeader = image.data() + SimFw40FindRegion(kEmpPointer)->offset;
    KepPutLe32(empHeader + SIM_FW40_HEADER_SECURITY_REVISION, spec.securityRevision);
    KepPutLe16(empHeader + SIM_FW40_HEADER_DEVICE_ID, spec.deviceId);
    const uint16_t oromPointer = SimFw40ImageWord(image, 0x05);
    if (spec.oromCivd != 0 && (oromPointer & 0x8000) != 0) {
        BuildOptionRom(image.data() + (oromPointer & 0x7FFFu) * 0x1000u, spec.deviceId, spec.oromCivd);
    }
    Put(bank, 0x3F, static_cast<uint16_t>(SimFw40Checksum(bank) + (spec.checksumBroken ? 1 : 0)));
    std::memcpy(image.data() + SIM_FW40_SR_BANK_SIZE, bank, SIM_FW40_SR_BANK_SIZE);
    if (SimFw40MacType(spec.deviceId) == SIM_FW40_MAC_SECOND) {
        BuildFlatSignedModules(&image, spec);
    }
    if (spec.flat) {
        SimFw40LayOutFlat(&image, spec);
    }
    return image;
}

std::vector<uint8_t> SimFw40FlatOptionRom(const std::vector<uint8_t> &image, uint16_t deviceId)
{
    const uint32_t rom = (SimFw40ImageWord(image, kOptionRomPointer) & 0x7FFFu) * SIM_FW40_SECTOR;
    std::vector<uint8_t> flat(image.begin() + rom, image.begin() + rom + SIM_FW40_FLAT_OPTION_ROM_SIZE);
    SimFw40PutSignedHeader(flat.data() + flat.size() - SIM_FW40_SIGNED_HEADER_SIZE, SIM_FW40_FLAT_OPTION_ROM_SIZE,
                           kOptionRomModule, deviceId);
    return flat;
}

void SimFw40PutSignedHeader(uint8_t *header, uint32_t moduleSize, uint32_t moduleId, uint16_t deviceId)
{
    KepPutLe32(header + SIM_FW40_HEADER_MODULE_SIZE, moduleSize);
    KepPutLe32(header + SIM_FW40_HEADER_MODULE_ID, moduleId);
    for (uint32_t i = 0; i < SIM_FW40_HEADER_KEY_SIZE; i++) {
        header[SIM_FW40_HEADER_KEY + i] = static_cast<uint8_t>(deviceId + 29u * i);
    }
    KepPutLe16(header + SIM_FW40_HEADER_DEVICE_ID, deviceId);
}

uint16_t SimFw40ImageWord(const std::vector<uint8_t> &image, uint32_t word)
{
    return KepGetLe16(image.data() + 2 * word);
}
