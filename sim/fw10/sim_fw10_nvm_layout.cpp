// The module plan of the J46 and J47-family flash and the module contents:
// where each area lies for a flash size, and the bytes a generated flash
// holds in it (signature headers, version words, a body pattern).
#include "sim_fw10_nvm_layout.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "kepbytes.h"
#include "kepvendorid.h"
#include "sim_fw10_i.h"
#include "sim_fw_kept_blocks.h"
#include "sim_orom_image.h"
#include "tesk_devids.h"

namespace {
enum class Kind : uint8_t { None, J46, J47, J47Em };

// One area of a generation's plan, in placement order.
struct Area {
    uint32_t module;
    uint32_t pointerWord;
    uint32_t fixedSize; // 0: the FPA size word's sectors
    bool cutAtEnd;      // the area may end at the flash end (J46 option ROM)
    bool isSigned;
};

const Area kJ46Areas[] = {
    {SIM_FW10_MODULE_FIRMWARE, SIM_FW10_WORD_J46_FIRMWARE_POINTER, 0x40000, false, false},
    {SIM_FW10_MODULE_FPA, SIM_FW10_WORD_J46_FPA_POINTER, 0x40000, false, false},
    {SIM_FW10_MODULE_PHY, SIM_FW10_WORD_PHY_POINTER, 0x40000, false, false},
    {SIM_FW10_MODULE_OPTION_ROM, SIM_FW10_WORD_OPTION_ROM_POINTER, 0x80000, true, false},
};
const Area kJ47Areas[] = {
    {SIM_FW10_MODULE_FIRMWARE, SIM_FW10_WORD_J47_FIRMWARE_POINTER, 0, false, true},
    {SIM_FW10_MODULE_PHY, SIM_FW10_WORD_PHY_POINTER, 0, false, true},
    {SIM_FW10_MODULE_OPTION_ROM, SIM_FW10_WORD_OPTION_ROM_POINTER, 0, false, true},
    {SIM_FW10_MODULE_FPA, SIM_FW10_WORD_J47_FPA_POINTER, 0, false, false},
};
const Area kJ47EmAreas[] = {
    {SIM_FW10_MODULE_FIRMWARE, SIM_FW10_WORD_J47_FIRMWARE_POINTER, 0, false, true},
    {SIM_FW10_MODULE_OPTION_ROM, SIM_FW10_WORD_OPTION_ROM_POINTER, 0, false, true},
    {SIM_FW10_MODULE_FPA, SIM_FW10_WORD_J47_FPA_POINTER, 0, false, false},
};

// J46's firmware module stays in the flash's third sector, where the
// manageability pointers have always been; the J47 family's areas start
// at 64 KiB, past both banks.
constexpr uint32_t kJ46FirstArea = 2 * SIM_FW10_SECTOR_BYTES;
constexpr uint32_t kJ47FirstArea = 0x10000;
constexpr uint32_t kJ47MaxAreaSectors = 0x40; // 256 KiB areas when the flash has room
constexpr uint32_t kJ46DefaultFlash = 0x100000;
constexpr uint32_t kJ47DefaultFlash = 0x200000;

// Module contents.
constexpr uint32_t kBodyBytes = 0x800;
constexpr uint32_t kSignedBodyStart = 0x300; // past the header and the J47 version word
constexpr uint32_t kJ46FirmwareBodyStart = 0x100; // past the manageability pointers and version block
constexpr uint32_t kPhyVersionByte = 1534;    // the PHY module's version (major, minor) at 1534-1535
constexpr uint16_t kJ46FirmwareRevision = 0x0203;
constexpr uint16_t kJ47FirmwareRevision = 0x0105;
constexpr uint32_t kMakerKeySeed = 0x4B455931u;

Kind KindOf(uint16_t deviceId)
{
    switch (SimFw10MacType(deviceId)) {
    case tesk_mac_J46:
        return Kind::J46;
    case tesk_mac_J47:
        return Kind::J47;
    case tesk_mac_J47EM_x:
    case tesk_mac_J47EM_a:
        return Kind::J47Em;
    default:
        return Kind::None;
    }
}

std::vector<Area> AreasOf(Kind kind)
{
    switch (kind) {
    case Kind::J46:
        return {std::begin(kJ46Areas), std::end(kJ46Areas)};
    case Kind::J47:
        return {std::begin(kJ47Areas), std::end(kJ47Areas)};
    case Kind::J47Em:
        return {std::begin(kJ47EmAreas), std::end(kJ47EmAreas)};
    case Kind::None:
        break;
    }
    return {};
}

uint32_t BankBytes(Kind kind) { return kind == Kind::J46 ? 0x1000u : 0x4000u; }

// The J47 family's area size in sectors (the FPA size word): every area
// the same, as large as four (three) of them fit behind the banks, at
// most 256 KiB.
uint32_t J47AreaSectors(Kind kind, uint32_t flashBytes)
{
    if (flashBytes <= kJ47FirstArea) {
        return 0;
    }
    const uint32_t areas = static_cast<uint32_t>(AreasOf(kind).size());
    return std::min(kJ47MaxAreaSectors, (flashBytes - kJ47FirstArea) / areas / SIM_FW10_SECTOR_BYTES);
}

// Deterministic bytes of a module's body: different for each module and
// each NVM version.
void PutPattern(std::string *image, uint32_t at, uint32_t length, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    for (uint32_t i = 0; i < length && at + i < image->size(); i++) {
        state = state * 1103515245u + 12345u;
        (*image)[at + i] = static_cast<char>(state >> 16);
    }
}

void Put16(std::string *image, uint32_t at, uint16_t value)
{
    uint8_t bytes[2];
    KepPutLe16(bytes, value);
    image->replace(at, 2, reinterpret_cast<const char *>(bytes), 2);
}

void Put32(std::string *image, uint32_t at, uint32_t value)
{
    uint8_t bytes[4];
    KepPutLe32(bytes, value);
    image->replace(at, 4, reinterpret_cast<const char *>(bytes), 4);
}

void PutSignatureHeader(std::string *image, const SimFw10FlashModule &module, const SimFw10FlashImageSpec &spec)
{
    const uint32_t at = module.headerOffset;
    if (at + SIM_FW10_SIGNED_HEADER_BYTES > image->size()) {
        return;
    }
    image->replace(at, SIM_FW10_SIGNED_HEADER_BYTES, SIM_FW10_SIGNED_HEADER_BYTES, '\0');
    Put32(image, at + SIM_FW10_SIGNED_SIZE, module.size);
    Put32(image, at + SIM_FW10_SIGNED_SECURITY_REVISION, spec.securityRevision);
    Put32(image, at + SIM_FW10_SIGNED_LAD_MODULE_ID, 0x100u * module.module + spec.ladModuleIdSeed);
    PutPattern(image, at + SIM_FW10_SIGNED_KEY, SIM_FW10_SIGNED_KEY_BYTES,
               spec.keySeed != 0 ? spec.keySeed : kMakerKeySeed);
    Put16(image, at + SIM_FW10_SIGNED_DEVICE_ID, spec.headerDeviceId != 0 ? spec.headerDeviceId : spec.deviceId);
}

void PutModule(std::string *image, const SimFw10FlashModule &module, const SimFw10FlashImageSpec &spec, Kind kind,
               uint16_t nvmVersion)
{
    if (module.module == SIM_FW10_MODULE_FPA) {
        return; // the free area is erased
    }
    const uint32_t seed = (module.module << 16) ^ nvmVersion ^ (spec.etrack << 3);
    uint32_t bodyStart = module.isSigned && module.headerOffset == module.offset ? kSignedBodyStart : 0;
    if (module.module == SIM_FW10_MODULE_FIRMWARE && kind == Kind::J46) {
        bodyStart = kJ46FirmwareBodyStart;
    }
    PutPattern(image, module.offset + bodyStart, std::min(kBodyBytes, module.size - std::min(module.size, bodyStart)),
               seed);
    if (module.module == SIM_FW10_MODULE_OPTION_ROM) {
        // A real chain of expansion-ROM images with its CIVD record, which
        // the tool reads (and backs up as an FLB file) like any other; its
        // build number follows the NVM version, so images of two versions
        // differ in it too.
        const std::string chain = SimBuildOromChain(SimFw10OptionRomSpec(nvmVersion), KEP_VENDOR_ID, spec.deviceId);
        image->replace(module.offset, std::min<size_t>(chain.size(), module.size), chain, 0,
                       std::min<size_t>(chain.size(), module.size));
    }
    if (module.module == SIM_FW10_MODULE_PHY && module.size > kPhyVersionByte + 1) {
        (*image)[module.offset + kPhyVersionByte] = 0x01;
        (*image)[module.offset + kPhyVersionByte + 1] = static_cast<char>(nvmVersion & 0xFF);
    }
    if (module.module == SIM_FW10_MODULE_FIRMWARE) {
        const uint16_t revision = spec.firmwareRevision != 0
                                      ? spec.firmwareRevision
                                      : (kind == Kind::J46 ? kJ46FirmwareRevision : kJ47FirmwareRevision);
        if (kind == Kind::J46) {
            SimFw10PutJ46FirmwareWords(image, module.offset, revision);
        } else {
            Put16(image, module.offset + SIM_FW10_J47_FIRMWARE_VERSION, revision);
        }
    }
    if (module.isSigned) {
        PutSignatureHeader(image, module, spec);
    }
}

SimAdapter AdapterOf(const SimFw10FlashImageSpec &spec, uint32_t flashBytes)
{
    SimAdapter adapter;
    adapter.name = "image";
    adapter.family = "10g";
    adapter.deviceId = spec.deviceId;
    adapter.nvmSize = SIM_FW10_FLASH_BASE + flashBytes;
    adapter.bus = spec.bus;
    adapter.device = spec.device;
    adapter.macAddresses = spec.macAddresses;
    adapter.eepromPba = spec.pba;
    adapter.eepromVersion = spec.nvmVersion;
    adapter.eepromEtrack = spec.etrack;
    adapter.eepromChecksumBroken = spec.checksumBroken;
    return adapter;
}

uint8_t Crc8(uint8_t crc, uint8_t byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; bit++) {
        crc = static_cast<uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// A section of the J47 layout: the CRC-8 of its Length words (its length
// word first, each word low byte first) in the high byte of the word after them.
void PutSectionCrc(std::vector<uint16_t> *words, uint32_t at, uint32_t length)
{
    uint8_t crc = 0;
    for (uint32_t i = 0; i < length; i++) {
        crc = Crc8(Crc8(crc, static_cast<uint8_t>((*words)[at + i])), static_cast<uint8_t>((*words)[at + i] >> 8));
    }
    (*words)[at + length] = static_cast<uint16_t>(crc << 8);
}

void PutKeptRun(std::vector<uint16_t> *words, uint8_t seed, uint32_t first, uint32_t count)
{
    SimFwPutKeptRun(words, seed, first, count);
}

void PutKeptVpd(std::vector<uint16_t> *words, uint8_t seed, uint32_t at, uint32_t count)
{
    SimFwPutKeptVpd(words, seed, at, count, "Simulated 10 Gigabit Ethernet Adapter", "SIM10");
}

uint32_t FlashBytesOf(const SimFw10FlashImageSpec &spec)
{
    return spec.flashBytes != 0 ? spec.flashBytes : SimFw10DefaultFlashBytes(spec.deviceId);
}
} // namespace

bool SimFw10HasFlashLayout(uint16_t deviceId) { return KindOf(deviceId) != Kind::None; }

SimOromSpec SimFw10OptionRomSpec(uint16_t nvmVersion)
{
    SimOromSpec orom = kSimOromFactory;
    orom.version.build = static_cast<uint8_t>(nvmVersion % 100);
    return orom;
}

void SimFw10PutKeptWords(uint16_t deviceId, uint8_t seed, std::vector<uint16_t> *words)
{
    const Kind kind = KindOf(deviceId);
    const bool j47 = kind == Kind::J47 || kind == Kind::J47Em;
    // J23's EEPROM keeps J46's areas (its table keeps what J46's does, and
    // its LESM words only on one OEM's boards) when it is large enough.
    const bool j23 = SimFw10MacType(deviceId) == tesk_mac_J23;
    const size_t needed = j23 ? SIM_FW10_KEPT_WORDS_J23 : kind == Kind::None ? 0 : BankBytes(kind) / 2;
    if ((kind == Kind::None && !j23) || words->size() < needed) {
        return;
    }
    std::vector<uint16_t> &w = *words;
    // Sections behind pointer words 7 and 8: a length word, then seed words.
    for (uint32_t section : {SIM_FW10_KEPT_SECTION7, SIM_FW10_KEPT_SECTION8}) {
        PutKeptRun(words, seed, section + 1, 7);
        w[section] = 7;
    }
    w[7] = SIM_FW10_KEPT_SECTION7;
    w[8] = SIM_FW10_KEPT_SECTION8;
    // The iSCSI and VLAN configuration blocks.
    SimFwPutKeptIscsi(words, seed, SIM_FW10_KEPT_ISCSI);
    SimFwPutKeptVlan(words, seed, SIM_FW10_KEPT_VLAN);
    w[0x17] = SIM_FW10_KEPT_ISCSI;
    w[0x20] = SIM_FW10_KEPT_VLAN;
    PutKeptRun(words, seed, SIM_FW10_KEPT_BLOCK27, 9);
    PutKeptRun(words, seed, SIM_FW10_KEPT_BLOCK28, 6);
    PutKeptRun(words, seed, SIM_FW10_KEPT_ALT_MAC, 6);
    w[0x27] = SIM_FW10_KEPT_BLOCK27;
    w[0x28] = SIM_FW10_KEPT_BLOCK28;
    w[0x37] = SIM_FW10_KEPT_ALT_MAC;
    PutKeptVpd(words, seed, SIM_FW10_KEPT_VPD, j47 ? 512 : 128);
    w[0x2F] = SIM_FW10_KEPT_VPD;
    PutKeptRun(words, seed, 0x30, 7);
    PutKeptRun(words, seed, 0x38, 1);
    if (!j47) {
        return;
    }
    // Words 1, 0x10 and 0x2C.
    PutKeptRun(words, seed, 1, 1);
    constexpr uint16_t kOptionRomRefused = 0x0800;
    w[0x10] = static_cast<uint16_t>(SimFwKeptSeedValue(seed, 0x10) & ~kOptionRomRefused);
    PutKeptRun(words, seed, 0x2C, 1);
    // Block 6 (behind word 6) and the LAN blocks' further words.
    const uint32_t block6 = w[6];
    for (uint32_t offset : {7u, 8u, 0xAu, 0x10u, 0x11u, 0x1Cu}) {
        PutKeptRun(words, seed, block6 + offset, 1);
    }
    for (uint32_t lanWord : {9u, 10u}) {
        PutKeptRun(words, seed, w[lanWord] + 4u, 3);
    }
    // Manageability sections 2-6: pointers relative to themselves, each
    // section a length word of 4, three seed words and its CRC-8.
    const uint32_t block = w[0x0F];
    constexpr uint32_t kSectionLength = 4;
    constexpr uint32_t kBlockPointers = 8;
    for (uint32_t k = 2; k <= 6; k++) {
        const uint32_t section = SIM_FW10_KEPT_SECTIONS + 8 * (k - 2);
        w[block + k] = static_cast<uint16_t>(section - (block + k));
        w[section] = kSectionLength;
        PutKeptRun(words, seed, section + 1, kSectionLength - 1);
        PutSectionCrc(words, section, kSectionLength);
    }
    PutSectionCrc(words, block, kBlockPointers + 1);
}

uint32_t SimFw10DefaultFlashBytes(uint16_t deviceId)
{
    const Kind kind = KindOf(deviceId);
    if (kind == Kind::None) {
        return 0;
    }
    return kind == Kind::J46 ? kJ46DefaultFlash : kJ47DefaultFlash;
}

std::vector<SimFw10FlashModule> SimFw10FlashModules(uint16_t deviceId, uint32_t flashBytes)
{
    const Kind kind = KindOf(deviceId);
    std::vector<SimFw10FlashModule> modules;
    if (kind == Kind::None || flashBytes < 2 * BankBytes(kind)) {
        return modules;
    }
    const uint32_t sectors = kind == Kind::J46 ? 0 : J47AreaSectors(kind, flashBytes);
    uint32_t offset = kind == Kind::J46 ? kJ46FirstArea : kJ47FirstArea;
    for (const Area &area : AreasOf(kind)) {
        uint32_t size = area.fixedSize != 0 ? area.fixedSize : sectors * SIM_FW10_SECTOR_BYTES;
        if (size == 0 || offset >= flashBytes) {
            break;
        }
        const bool fits = offset + size <= flashBytes;
        // J46's firmware module keeps its sector on any flash that holds
        // it (its version block is what an inventory reads); the option
        // ROM's area ends at the flash end.
        const bool keptFirmware = kind == Kind::J46 && area.module == SIM_FW10_MODULE_FIRMWARE &&
                                  offset + SIM_FW10_SECTOR_BYTES <= flashBytes;
        if (!fits && area.cutAtEnd && offset + SIM_FW10_SECTOR_BYTES <= flashBytes) {
            size = flashBytes - offset;
        } else if (!fits && keptFirmware) {
            size = flashBytes - offset;
        } else if (!fits) {
            continue;
        }
        SimFw10FlashModule module;
        module.module = area.module;
        module.pointerWord = area.pointerWord;
        module.offset = offset;
        module.size = size;
        module.isSigned = area.isSigned;
        module.headerOffset = module.module == SIM_FW10_MODULE_OPTION_ROM
                                  ? offset + size - SIM_FW10_OPTION_ROM_HEADER_FROM_END
                                  : offset;
        modules.push_back(module);
        offset += size;
    }
    return modules;
}

SimFw10FlashImageSpec SimFw10FactoryFlashSpec(const SimAdapter &adapter)
{
    SimFw10FlashImageSpec spec;
    spec.deviceId = adapter.deviceId;
    spec.flashBytes = adapter.nvmSize > SIM_FW10_FLASH_BASE ? adapter.nvmSize - SIM_FW10_FLASH_BASE : 0;
    spec.nvmVersion = static_cast<uint16_t>(adapter.eepromVersion);
    spec.etrack = adapter.eepromEtrack;
    spec.securityRevision = adapter.minSrev;
    spec.bus = adapter.bus;
    spec.device = adapter.device;
    spec.macAddresses = adapter.macAddresses;
    spec.pba = adapter.eepromPba;
    spec.checksumBroken = adapter.eepromChecksumBroken;
    spec.keptWordsSeed = static_cast<uint8_t>(adapter.keptWordsSeed);
    return spec;
}

std::vector<uint16_t> SimFw10FlashShadowRamWords(const SimFw10FlashImageSpec &spec)
{
    if (!SimFw10HasFlashLayout(spec.deviceId)) {
        return {};
    }
    std::vector<uint16_t> words = SimFw10GeneratedWords(AdapterOf(spec, FlashBytesOf(spec)), spec.fillIdentity);
    if (spec.keptWordsSeed != 0 && words.size() > SIM_FW10_NVM_CHECKSUM_WORD) {
        SimFw10PutKeptWords(spec.deviceId, spec.keptWordsSeed, &words);
        const uint16_t checksum = SimFw10NvmChecksum(SimFw10MacType(spec.deviceId), words);
        words[SIM_FW10_NVM_CHECKSUM_WORD] = static_cast<uint16_t>(checksum + (spec.checksumBroken ? 1 : 0));
    }
    return words;
}

bool SimFw10BuildFlashImage(const SimFw10FlashImageSpec &spec, std::string *image, std::string *error)
{
    const Kind kind = KindOf(spec.deviceId);
    const uint32_t flashBytes = FlashBytesOf(spec);
    if (kind == Kind::None) {
        char id[8];
        std::snprintf(id, sizeof id, "0x%04X", spec.deviceId);
        *error = std::string("device ") + id + " has no J46 or J47 flash layout";
        return false;
    }
    if (flashBytes < 2 * BankBytes(kind) || flashBytes > 0x1000000u) {
        *error = "a flash of " + std::to_string(flashBytes) + " bytes does not hold both Shadow RAM banks";
        return false;
    }
    image->assign(flashBytes, '\xFF');
    const std::vector<uint16_t> words = SimFw10FlashShadowRamWords(spec);
    for (size_t i = 0; i < words.size() && 2 * i + 1 < BankBytes(kind); i++) {
        Put16(image, static_cast<uint32_t>(2 * i), words[i]);
    }
    const uint16_t nvmVersion = words.size() > SIM_FW10_NVM_VERSION_WORD ? words[SIM_FW10_NVM_VERSION_WORD] : 0;
    for (const SimFw10FlashModule &module : SimFw10FlashModules(spec.deviceId, flashBytes)) {
        PutModule(image, module, spec, kind, nvmVersion);
    }
    return true;
}
