// The NVM words a 10-gigabit adapter of the older generations is made with:
// an image file the host description names, taken word for word, or the
// generated content the family's code reads at an inventory: the size word,
// the serial-MAC block behind word 6, the LAN blocks behind words 9 and 10
// with the adapter's MAC addresses, the PBA in either of its two forms, the
// NVM version and ETrack words, a manageability block behind word 15 whose
// modules carry valid CRC-8s, and the checksum word of the generation's
// layout. The Shadow RAM generations also find the words in their first
// flash bank; on J46 and the J47 family the flash is the generated one of
// sim_fw10_nvm_layout.h, whose module pointer words these words carry.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kepbytes.h"
#include "sim_fw10_i.h"
#include "sim_fw10_j63.h"
#include "sim_fw10_nvm_layout.h"
#include "tesk_devids.h"

namespace {
// The generation's checksum layout.
enum class Layout : uint8_t { Generic, J46, J47 };

// Where the generated sections lie (word offsets, all inside the smallest
// EEPROM of 256 words).
constexpr uint32_t kBlock6 = 0x50;   // J47: 0x24 words, the others 20
constexpr uint32_t kLan0 = 0x78;     // length word, MAC address, three more words
constexpr uint32_t kLan1 = 0x80;
constexpr uint32_t kPbaBlock = 0x88; // length word and up to 10 words of characters
constexpr uint32_t kManageability = 0xA0;
constexpr uint32_t kModule0 = 0xB0;
constexpr uint32_t kModule1 = 0xB8;
constexpr uint32_t kModuleWords = 8;

constexpr uint16_t kAbsent = 0xFFFF;
constexpr uint32_t kLanBlockLength = 6;     // the words after the length word
constexpr uint32_t kBlock6Length = 19;      // up to the serial MAC address at +17
constexpr uint32_t kJ47Block6Words = 0x24;  // the J47 layout's fixed size
constexpr uint32_t kJ47FixedSectionWords = 8; // pointer words 7 and 8
constexpr uint32_t kSwapWord = 5;           // in block 6: the LAN function swap bits
constexpr uint32_t kFlashSizeWord = 7;      // in block 6: the flash size code and "whole size" bit
constexpr uint16_t kFlashWholeSize = 0x2000;
constexpr uint32_t kSerialMacOlder = 17;    // in block 6, J23 and J46
constexpr uint32_t kSerialMacJ47 = 4;
constexpr uint32_t kJ47ManageabilityPointers = 8; // words 1-8 of the block are relative pointers
constexpr uint16_t kSizeWordShift = 8;      // word 0: the size code in bits 11-8

// J46's firmware module: right after the two Shadow RAM banks, its pointer
// word (15) counting 4 KiB sectors with bit 15 set. Inside it the module
// pointers of the manageability block (words 0, 5, 6, 7, 8, 10), the
// offset n of the version block (word 4) and the date, day and revision
// words at 5 + n, 6 + n, 7 + n.
constexpr uint32_t kJ46FirmwareSector = 2;
constexpr uint16_t kSectorUnits = 0x8000;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint32_t kJ46VersionOffsetWord = 4;
constexpr uint16_t kJ46VersionOffset = 8;
constexpr uint16_t kJ46FirmwareDate = 0x1507;
constexpr uint16_t kJ46FirmwareDay = 0x0011;
// J47 family: bit 11 of this word refuses the option ROM module.
constexpr uint32_t kJ47OptionRomControlWord = 16;

// The serial EEPROM's address bits and page size, and the ETrack ID, when
// the description gives none.
constexpr uint32_t kEepromAddressBits = 16;
constexpr uint32_t kEepromPageBytes = 64;
constexpr uint32_t kDefaultEtrack = 0x80001A2Bu;

// The NVM version a generation shows when the description gives none.
constexpr uint32_t kGenericVersion = 0x00020010; // words 41 and 42: "0002.0010"
constexpr uint16_t kJ46Version = 0x1380;         // "1.38.0"
constexpr uint16_t kJ47Version = 0x2004;         // "2.04"
const char kDefaultPba[] = "G12345-000";

Layout LayoutOf(uint32_t macType)
{
    if (macType == tesk_mac_J46) {
        return Layout::J46;
    }
    return macType == tesk_mac_J21 || macType == tesk_mac_J23 ? Layout::Generic : Layout::J47;
}

uint32_t MacTypeOf(const SimAdapter &adapter) { return SimFw10MacType(adapter.deviceId); }

// CRC-8, polynomial 0x07, initial value 0, over a word's low byte then its
// high byte.
uint8_t Crc8(uint8_t crc, uint8_t byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; bit++) {
        crc = static_cast<uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

uint8_t Crc8Word(uint8_t crc, uint16_t word)
{
    return Crc8(Crc8(crc, static_cast<uint8_t>(word)), static_cast<uint8_t>(word >> 8));
}

uint16_t Word(const std::vector<uint16_t> &words, uint32_t index)
{
    return index < words.size() ? words[index] : kAbsent;
}

uint16_t SumRange(const std::vector<uint16_t> &words, uint32_t first, uint32_t count)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        sum = static_cast<uint16_t>(sum + Word(words, first + i));
    }
    return sum;
}

// The sum of the covered words (the checksum word is what makes it 0xBABA).
uint16_t CoveredSum(Layout layout, const std::vector<uint16_t> &words)
{
    const uint32_t size = static_cast<uint32_t>(words.size());
    uint16_t sum = 0;
    if (layout == Layout::J47) {
        sum = static_cast<uint16_t>(SumRange(words, 0, 0x42) - Word(words, SIM_FW10_NVM_CHECKSUM_WORD));
        for (uint32_t pointerWord = 0x02; pointerWord <= 0x0E; pointerWord++) {
            const uint16_t p = Word(words, pointerWord);
            if (pointerWord == 0x04 || pointerWord == 0x05 || p == 0 || p == kAbsent || p >= size) {
                continue;
            }
            if (pointerWord == SIM_FW10_NVM_BLOCK6_WORD) {
                sum = static_cast<uint16_t>(sum + SumRange(words, p, kJ47Block6Words));
            } else if (pointerWord == 0x07 || pointerWord == 0x08) {
                sum = static_cast<uint16_t>(sum + SumRange(words, p, kJ47FixedSectionWords));
            } else {
                const uint16_t length = Word(words, p);
                if (length != 0 && length != kAbsent && p + length < size) {
                    sum = static_cast<uint16_t>(sum + SumRange(words, p + 1u, length));
                }
            }
        }
        return sum;
    }
    sum = SumRange(words, 0, SIM_FW10_NVM_CHECKSUM_WORD);
    for (uint32_t pointerWord = 0x03; pointerWord <= 0x0E; pointerWord++) {
        const uint16_t p = Word(words, pointerWord);
        if (p == 0 || p == kAbsent || (layout == Layout::J46 && (pointerWord == 0x04 || pointerWord == 0x05 || p >= size))) {
            continue;
        }
        const uint16_t length = Word(words, p);
        if (length == 0 || length == kAbsent || (layout == Layout::J46 && p + length >= size)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + SumRange(words, p + 1u, length));
    }
    return sum;
}

void PutMac(std::vector<uint16_t> *words, uint32_t at, const std::vector<uint8_t> &mac)
{
    for (uint32_t i = 0; i < 3; i++) {
        (*words)[at + i] = static_cast<uint16_t>(mac[2 * i] | (mac[2 * i + 1] << 8));
    }
}

// The LAN address of a port: from the description, else 00:AA:<bus>:00:<port>:<device>
// (a second port without its own address takes the first one's plus one).
std::vector<uint8_t> LanMac(const SimAdapter &adapter, uint32_t port)
{
    if (port < adapter.macAddresses.size()) {
        return adapter.macAddresses[port];
    }
    if (!adapter.macAddresses.empty()) {
        std::vector<uint8_t> mac = adapter.macAddresses[0];
        mac[5] = static_cast<uint8_t>(mac[5] + port);
        return mac;
    }
    return {0x00, 0xAA, adapter.bus, 0x00, static_cast<uint8_t>(port), adapter.device};
}

std::vector<uint8_t> SerialMac(const SimAdapter &adapter)
{
    return {0x00, 0xAA, adapter.bus, 0x05, 0x00, adapter.device};
}

// The legacy form of a PBA written out: six hexadecimal digits, '-', '0',
// two more (123456-078 is the number 0x12345678).
bool LegacyPbaNumber(const std::string &pba, uint32_t *number)
{
    if (pba.size() != 10 || pba[6] != '-' || pba[7] != '0') {
        return false;
    }
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 9u}) {
        if (!std::isxdigit(static_cast<unsigned char>(pba[i]))) {
            return false;
        }
    }
    *number = static_cast<uint32_t>(std::strtoul((pba.substr(0, 6) + pba.substr(8, 2)).c_str(), nullptr, 16));
    return true;
}

// The PBA: the legacy number in words 0x15 (high half) and 0x16, given as
// "0x" and the number or in its written form, or any other text as a string
// behind word 0x16 (word 0x15 = 0xFAFA).
void PutPba(std::vector<uint16_t> *words, const std::string &given)
{
    const std::string pba = given.empty() ? kDefaultPba : given;
    uint32_t number = 0;
    if (pba.rfind("0x", 0) == 0 || LegacyPbaNumber(pba, &number)) {
        if (pba.rfind("0x", 0) == 0) {
            number = static_cast<uint32_t>(std::strtoul(pba.c_str(), nullptr, 16));
        }
        (*words)[SIM_FW10_NVM_PBA_WORD] = static_cast<uint16_t>(number >> 16);
        (*words)[SIM_FW10_NVM_PBA_POINTER_WORD] = static_cast<uint16_t>(number);
        return;
    }
    (*words)[SIM_FW10_NVM_PBA_WORD] = SIM_FW10_NVM_PBA_STRING;
    (*words)[SIM_FW10_NVM_PBA_POINTER_WORD] = kPbaBlock;
    const uint32_t characterWords = static_cast<uint32_t>((pba.size() + 1) / 2);
    (*words)[kPbaBlock] = static_cast<uint16_t>(characterWords + 1);
    for (uint32_t i = 0; i < characterWords; i++) {
        const uint8_t high = static_cast<uint8_t>(pba[2 * i]);
        const uint8_t low = 2 * i + 1 < pba.size() ? static_cast<uint8_t>(pba[2 * i + 1]) : 0;
        (*words)[kPbaBlock + 1 + i] = static_cast<uint16_t>((high << 8) | low);
    }
}

// A module of the older layout: its first word holds the CRC-8 in its high
// byte and its length in words (itself included) in its low byte.
void PutModule(std::vector<uint16_t> *words, uint32_t at, uint16_t seed)
{
    uint8_t crc = Crc8Word(0, kModuleWords);
    for (uint32_t i = 1; i < kModuleWords; i++) {
        (*words)[at + i] = static_cast<uint16_t>(seed + 0x0101u * i);
        crc = Crc8Word(crc, (*words)[at + i]);
    }
    (*words)[at] = static_cast<uint16_t>((crc << 8) | kModuleWords);
}

// A section of the J47 layout: its length word, the words it covers, and
// after them its CRC-8 in the high byte of a word of its own.
void PutJ47Section(std::vector<uint16_t> *words, uint32_t at, uint32_t length)
{
    uint8_t crc = 0;
    for (uint32_t i = 0; i < length; i++) {
        crc = Crc8Word(crc, (*words)[at + i]);
    }
    (*words)[at + length] = static_cast<uint16_t>(crc << 8);
}

void PutManageability(std::vector<uint16_t> *words, Layout layout, const SimFw10NvmGeometry &geometry)
{
    if (layout == Layout::J47) {
        // Words 1-8 point to sections relative to themselves; the block is a
        // section too.
        (*words)[SIM_FW10_NVM_MANAGEABILITY_WORD] = kManageability;
        (*words)[kManageability] = kJ47ManageabilityPointers + 1;
        for (uint32_t i = 1; i <= kJ47ManageabilityPointers; i++) {
            (*words)[kManageability + i] = kAbsent;
        }
        (*words)[kManageability + 1] = static_cast<uint16_t>(kModule0 - (kManageability + 1));
        (*words)[kModule0] = 4;
        for (uint32_t i = 1; i < 4; i++) {
            (*words)[kModule0 + i] = static_cast<uint16_t>(0x1111u * i);
        }
        PutJ47Section(words, kManageability, kJ47ManageabilityPointers + 1);
        PutJ47Section(words, kModule0, 4);
        return;
    }
    PutModule(words, kModule0, 0x1000);
    PutModule(words, kModule1, 0x2000);
    if (layout == Layout::J46) {
        // The pointers live in the firmware module in flash (SimFw10BuildNvm);
        // without a flash there is no block to check.
        const bool flash = geometry.flashBytes >= (kJ46FirmwareSector + 1) * kSectorBytes;
        (*words)[SIM_FW10_NVM_MANAGEABILITY_WORD] = flash ? static_cast<uint16_t>(kSectorUnits | kJ46FirmwareSector) : 0;
        return;
    }
    (*words)[SIM_FW10_NVM_MANAGEABILITY_WORD] = kManageability;
    for (uint32_t i = 0; i <= 10; i++) {
        (*words)[kManageability + i] = 0;
    }
    (*words)[kManageability + 0] = kModule0;
    (*words)[kManageability + 5] = kModule1;
}

uint16_t FlashSizeCode(uint32_t flashBytes)
{
    uint16_t code = 0;
    while (code < 7 && (0x10000u << (code + 1)) <= flashBytes) {
        code++;
    }
    return code;
}

bool ReadImageFile(const SimAdapter &adapter, const std::string &hostDirectory, const SimFw10NvmGeometry &geometry,
                   std::vector<uint16_t> *words, std::string *error)
{
    const std::string path = hostDirectory + "/" + adapter.eepromImage;
    std::string bytes;
    if (!SimReadFile(path, &bytes)) {
        *error = "adapter " + adapter.name + ": cannot read eeprom_image " + path;
        return false;
    }
    if (bytes.empty() || bytes.size() % 2 != 0 || bytes.size() > 2ull * geometry.words) {
        *error = "adapter " + adapter.name + ": eeprom_image " + path + " holds " +
                 std::to_string(bytes.size()) + " bytes, not 2 to " + std::to_string(2 * geometry.words) +
                 " in whole words";
        return false;
    }
    words->assign(geometry.words, kAbsent);
    for (size_t i = 0; i < bytes.size() / 2; i++) {
        (*words)[i] = KepGetLe16(reinterpret_cast<const uint8_t *>(bytes.data()) + 2 * i);
    }
    return true;
}

void PutWords(std::string *image, uint32_t byteOffset, const std::vector<uint16_t> &words)
{
    for (size_t i = 0; i < words.size() && byteOffset + 2 * i + 1 < image->size(); i++) {
        (*image)[byteOffset + 2 * i] = static_cast<char>(words[i] & 0xFF);
        (*image)[byteOffset + 2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
}

// Module pointer words of the flash layout (sim_fw10_nvm_layout.h): each
// placed area's sector, and on the J47 family the FPA size word; the word
// whose bit 11 would refuse the option ROM reads 0 there.
void PutModulePointers(std::vector<uint16_t> *words, const SimAdapter &adapter, Layout layout,
                       const SimFw10NvmGeometry &geometry)
{
    if (geometry.kind != SimFw10NvmKind::ShadowRam) {
        return;
    }
    const std::vector<SimFw10FlashModule> modules = SimFw10FlashModules(adapter.deviceId, geometry.flashBytes);
    for (const SimFw10FlashModule &module : modules) {
        (*words)[module.pointerWord] = static_cast<uint16_t>(kSectorUnits | (module.offset / kSectorBytes));
        if (module.module == SIM_FW10_MODULE_OPTION_ROM) {
            // The boot words say what the option ROM offers, as on a board
            // made with it: an option-ROM write that finds them so changes none.
            const SimOromSpec orom = SimFw10OptionRomSpec((*words)[SIM_FW10_NVM_VERSION_WORD]);
            (*words)[SIM_FW10_WORD_BOOT_CAPABILITIES] = SimOromCapabilityWord();
            (*words)[SIM_FW10_WORD_PXE_VERSION] = SimOromVersionWord(orom);
            (*words)[SIM_FW10_WORD_ISCSI_VERSION] = SimOromVersionWord(orom);
        }
    }
    if (layout == Layout::J47 && !modules.empty()) {
        (*words)[SIM_FW10_WORD_J47_FPA_SIZE] = static_cast<uint16_t>(modules.front().size / kSectorBytes);
        (*words)[kJ47OptionRomControlWord] = 0;
    }
}

// An update image carries no device's identity: its MAC address and PBA
// words are erased.
void ClearIdentity(std::vector<uint16_t> *words, Layout layout)
{
    const uint32_t serial = layout == Layout::J47 ? kBlock6 + kSerialMacJ47 : kBlock6 + kSerialMacOlder;
    for (uint32_t i = 0; i < 3; i++) {
        (*words)[kLan0 + 1 + i] = kAbsent;
        (*words)[kLan1 + 1 + i] = kAbsent;
        (*words)[serial + i] = kAbsent;
    }
    for (uint32_t i = 0; i <= 10; i++) {
        (*words)[kPbaBlock + i] = kAbsent;
    }
    (*words)[SIM_FW10_NVM_PBA_WORD] = kAbsent;
    (*words)[SIM_FW10_NVM_PBA_POINTER_WORD] = kAbsent;
}
} // namespace

uint16_t SimFw10NvmChecksum(uint32_t macType, const std::vector<uint16_t> &words)
{
    return static_cast<uint16_t>(SIM_FW10_NVM_CHECKSUM_TARGET - CoveredSum(LayoutOf(macType), words));
}

void SimFw10PutJ46FirmwareWords(std::string *flash, uint32_t offset, uint16_t revision)
{
    std::vector<uint16_t> module(kJ46VersionOffset + 8, 0);
    module[0] = kModule0;
    module[5] = kModule1;
    module[kJ46VersionOffsetWord] = kJ46VersionOffset;
    module[5 + kJ46VersionOffset] = kJ46FirmwareDate;
    module[6 + kJ46VersionOffset] = kJ46FirmwareDay;
    module[7 + kJ46VersionOffset] = revision;
    PutWords(flash, offset, module);
}

std::vector<uint16_t> SimFw10DefaultNvmWords(const SimAdapter &adapter) { return SimFw10GeneratedWords(adapter, true); }

std::vector<uint16_t> SimFw10GeneratedWords(const SimAdapter &adapter, bool fillIdentity)
{
    const SimFw10NvmGeometry geometry = SimFw10NvmGeometryOf(adapter);
    if (geometry.kind == SimFw10NvmKind::None) {
        return {};
    }
    const uint32_t macType = MacTypeOf(adapter);
    const Layout layout = LayoutOf(macType);
    std::vector<uint16_t> words(geometry.words, kAbsent);
    const uint16_t flashCode = FlashSizeCode(geometry.flashBytes);
    // Word 0: the EEPROM's size code, or on the Shadow RAM generations the
    // flash's, with the signature (01 in bits 7-6) that marks the EEPROM,
    // or the Shadow RAM's bank, valid.
    const uint32_t sizeCode = geometry.kind == SimFw10NvmKind::SerialEeprom ? geometry.exponent : flashCode;
    words[0] = static_cast<uint16_t>((sizeCode << kSizeWordShift) | SIM_FW10_NVM_BANK_VALID);
    words[1] = 0; // no LAN function swap
    words[0x2B] = 0;

    words[SIM_FW10_NVM_BLOCK6_WORD] = kBlock6;
    if (layout == Layout::J47) {
        for (uint32_t i = 0; i < kJ47Block6Words; i++) {
            words[kBlock6 + i] = 0;
        }
        PutMac(&words, kBlock6 + kSerialMacJ47, SerialMac(adapter));
    } else {
        for (uint32_t i = 0; i <= kBlock6Length; i++) {
            words[kBlock6 + i] = 0;
        }
        words[kBlock6] = kBlock6Length;
        words[kBlock6 + kSwapWord] = 0;
        words[kBlock6 + kFlashSizeWord] = static_cast<uint16_t>(kFlashWholeSize | (flashCode << kSizeWordShift));
        if (macType != tesk_mac_J21) {
            PutMac(&words, kBlock6 + kSerialMacOlder, SerialMac(adapter));
        }
    }
    const uint32_t lan[2] = {kLan0, kLan1};
    for (uint32_t port = 0; port < 2; port++) {
        words[SIM_FW10_NVM_LAN0_WORD + port] = static_cast<uint16_t>(lan[port]);
        words[lan[port]] = kLanBlockLength;
        PutMac(&words, lan[port] + 1, LanMac(adapter, port));
        for (uint32_t i = 4; i <= kLanBlockLength; i++) {
            words[lan[port] + i] = 0;
        }
    }
    PutPba(&words, adapter.eepromPba);
    if (layout == Layout::Generic) {
        const uint32_t version = adapter.eepromVersion != 0 ? adapter.eepromVersion : kGenericVersion;
        words[SIM_FW10_NVM_VERSION_HIGH_WORD] = static_cast<uint16_t>(version >> 16);
        words[SIM_FW10_NVM_VERSION_LOW_WORD] = static_cast<uint16_t>(version);
    } else {
        const uint16_t fallback = layout == Layout::J46 ? kJ46Version : kJ47Version;
        words[SIM_FW10_NVM_VERSION_WORD] =
            adapter.eepromVersion != 0 ? static_cast<uint16_t>(adapter.eepromVersion) : fallback;
        words[SIM_FW10_NVM_VERSION_HIGH_WORD] = 0;
        words[SIM_FW10_NVM_VERSION_LOW_WORD] = 0;
    }
    const uint32_t etrack = adapter.eepromEtrack != 0 ? adapter.eepromEtrack : kDefaultEtrack;
    words[SIM_FW10_NVM_ETRACK_LOW_WORD] = static_cast<uint16_t>(etrack);
    words[SIM_FW10_NVM_ETRACK_HIGH_WORD] = static_cast<uint16_t>(etrack >> 16);
    PutManageability(&words, layout, geometry);
    PutModulePointers(&words, adapter, layout, geometry);
    if (!fillIdentity) {
        ClearIdentity(&words, layout);
    }

    uint16_t checksum = SimFw10NvmChecksum(macType, words);
    if (adapter.eepromChecksumBroken) {
        checksum = static_cast<uint16_t>(checksum + 1);
    }
    words[SIM_FW10_NVM_CHECKSUM_WORD] = checksum;
    return words;
}

std::string SimFw10NvmCheck(const SimAdapter &adapter)
{
    if (!adapter.eepromKind.empty() || adapter.eepromWords != 0) {
        return "eeprom and eeprom_words describe a 1-gigabit part";
    }
    const uint32_t bits = adapter.eepromAddressBits;
    if (bits != 0 && bits != 8 && bits != 16) {
        return "its serial EEPROM has 8 or 16 address bits";
    }
    const uint32_t page = adapter.eepromPageBytes;
    if (page != 0 && (page < 2 || page > 256 || (page & (page - 1)) != 0)) {
        return "eeprom_page must be a power of two from 2 to 256 bytes";
    }
    return std::string();
}

uint32_t SimFw10EepromAddressBits(const SimAdapter &adapter)
{
    return adapter.eepromAddressBits != 0 ? adapter.eepromAddressBits : kEepromAddressBits;
}

uint32_t SimFw10EepromPageBytes(const SimAdapter &adapter)
{
    return adapter.eepromPageBytes != 0 ? adapter.eepromPageBytes : kEepromPageBytes;
}

bool SimFw10BuildNvm(const SimAdapter &adapter, const std::string &hostDirectory, std::string *image,
                     std::string *error)
{
    image->assign(adapter.nvmSize, '\xFF');
    const SimFw10NvmGeometry geometry = SimFw10NvmGeometryOf(adapter);
    // A J63 flash large enough for its banks starts with the firmware's default NVM.
    // (flash_blank: it stays erased).
    if (SimFw10MacType(adapter.deviceId) == tesk_mac_J63 && adapter.flashBlank) {
        return true;
    }
    if (SimFw10MacType(adapter.deviceId) == tesk_mac_J63 && adapter.nvmSize >= SIM_FW10_J63_FLASH_BYTES) {
        *image = SimFw10J63BuildFlash(adapter);
        return true;
    }
    if (geometry.kind == SimFw10NvmKind::None) {
        return true;
    }
    std::vector<uint16_t> words;
    if (!adapter.eepromImage.empty()) {
        if (!ReadImageFile(adapter, hostDirectory, geometry, &words, error)) {
            return false;
        }
    } else {
        words = SimFw10DefaultNvmWords(adapter);
        if (adapter.keptWordsSeed != 0 && geometry.kind == SimFw10NvmKind::SerialEeprom) {
            // J23: the kept words of the seed in its EEPROM.
            SimFw10PutKeptWords(adapter.deviceId, static_cast<uint8_t>(adapter.keptWordsSeed), &words);
            words[SIM_FW10_NVM_CHECKSUM_WORD] = static_cast<uint16_t>(SimFw10NvmChecksum(MacTypeOf(adapter), words) +
                                                                      (adapter.eepromChecksumBroken ? 1 : 0));
        }
    }
    PutWords(image, 0, words);
    if (geometry.kind != SimFw10NvmKind::ShadowRam || geometry.flashBytes < 2 * geometry.bankBytes) {
        return true;
    }
    if (!adapter.eepromImage.empty() || !SimFw10HasFlashLayout(adapter.deviceId)) {
        PutWords(image, SIM_FW10_FLASH_BASE, words);
        return true;
    }
    // The generated flash: both banks (the first holding these words) and
    // the modules.
    std::string flash;
    if (!SimFw10BuildFlashImage(SimFw10FactoryFlashSpec(adapter), &flash, error)) {
        *error = "adapter " + adapter.name + ": " + *error;
        return false;
    }
    image->replace(SIM_FW10_FLASH_BASE, flash.size(), flash);
    if (adapter.keptWordsSeed != 0) {
        // The running Shadow RAM holds the kept words of the seed as the
        // flash's first bank does.
        image->replace(0, geometry.bankBytes, flash.substr(0, geometry.bankBytes));
    }
    return true;
}
