// The serial EEPROM of a simulated 1-gigabit adapter behind its registers.
// The part is one of the bit-level models of sim/eeprom; its words are the
// first bytes of the adapter's NVM image, read and written in place, so that
// what one process writes the next one reads (and the base driver's NVM
// space shows the same words).
#include "sim_fw1_eeprom.h"
#include "sim_fw1_lom_flash.h"

#include <cstdio>
#include <cstdlib>

#include "kep_platform.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw1_shadow.h"
#include "sim_fw_common.h"
#include "sim_fw_flash_faults.h"

namespace {
// The configuration word of the oldest generations that also carries the signature.
constexpr uint32_t kOldSignatureWord = 0x0A;
constexpr uint16_t kFlashPartSignature = 0x7E00;  // word 0x12 bits 14-9
constexpr uint16_t kLoadFromNvm = 0x0080;        // word 0x12 bit 7

// ---- The part of a generation --------------------------------------------------------------
struct GenerationPart {
    uint32_t firstMacType;
    uint32_t lastMacType;
    SimFw1EepromLayout layout;
    SimEepromKind defaultKind; // SIM_EEPROM_NONE: the generation has no EEPROM
    bool grant;
    bool readEngine;
    bool addressSizeBits;
    bool patchResponder;
    uint32_t spiWords; // the SPI part's size when the description gives none (0: kDefaultSpiWords)
};

// The SPI part of the generations whose NVM keeps a 64-word section for
// each of four ports (words 0x000, 0x080, 0x0C0 and 0x100): large enough
// for all four sections and the manageability modules behind them.
const uint32_t kFourPortSpiWords = 1024;

// first, last, layout, default part, grant, EERD, EECD bits 15/16, word-0x12 patch, SPI words
const GenerationPart kGenerationParts[] = {
    {fumo_Q17, fumo_Q30, SIM_FW1_EEPROM_LAYOUT_FIXED, SIM_EEPROM_MICROWIRE, false, false, false, false, 0},
    {fumo_Q13, fumo_Q32_rev2, SIM_FW1_EEPROM_LAYOUT_SIZE_BIT, SIM_EEPROM_MICROWIRE, true, false, false, false, 0},
    {fumo_Q16, fumo_Q33_rev2, SIM_FW1_EEPROM_LAYOUT_KIND_BIT, SIM_EEPROM_SPI, true, false, false, false, 0},
    {fumo_Q36, fumo_Q36_sibling, SIM_FW1_EEPROM_LAYOUT_EXPONENT, SIM_EEPROM_SPI, true, true, true, true, 0},
    {fumo_Q38, fumo_Q39_sibling, SIM_FW1_EEPROM_LAYOUT_EXPONENT, SIM_EEPROM_SPI, true, true, true, false, 0},
    {fumo_Q66lan, fumo_Q66lan, SIM_FW1_EEPROM_LAYOUT_EXPONENT, SIM_EEPROM_SPI, true, true, true, false, 0},
    {fumo_Q60, fumo_Q61, SIM_FW1_EEPROM_LAYOUT_EXPONENT, SIM_EEPROM_SPI, true, true, false, false, 0},
    {fumo_Q64, fumo_Q74, SIM_FW1_EEPROM_LAYOUT_EXPONENT, SIM_EEPROM_SPI, true, true, false, false, kFourPortSpiWords},
};

// The EEPROM read and write registers: start bit 0, done bit 1, word address
// in bits 15-2, data in bits 31-16.
const SimEepromEngineLayout kWordEngine = {0, 1, 2, 0x3FFF, 16};
const uint32_t kEngineDone = 1u << kWordEngine.doneBit;

const uint32_t kSmallestPart = 64;
const uint32_t kDefaultSpiWords = 256;
const uint32_t kWideSpiWords = 16384; // the default of a part of 16 address bits
const uint32_t kLargestPart = 32768;
const uint32_t kFlashBase = 0x20000; // the flash of an adapter with one starts here in the NVM image

// What the words built without an image file hold when the description
// gives no value: the PBA, the version word 5 and the ETrack ID.
const char kDefaultPba[] = "123456-0AB";
const uint16_t kDefaultVersion = SIM_FW1_DEFAULT_VERSION;
const uint32_t kDefaultEtrack = 0x80000A5C;

const GenerationPart *PartOfGeneration(uint32_t macType)
{
    for (const GenerationPart &row : kGenerationParts) {
        if (macType >= row.firstMacType && macType <= row.lastMacType) {
            return &row;
        }
    }
    return nullptr;
}

uint32_t Log2(uint32_t value)
{
    uint32_t bits = 0;
    while (value > 1) {
        value >>= 1;
        bits++;
    }
    return bits;
}

bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The flash-backed NVM of MAC types 15-17: 2048 words with 16-bit
// addressing, kept in the first 4 KiB of the NVM image.
const uint32_t kFlashBackedWords = 2048;

bool ResolveFlashBacked(const SimAdapter &adapter, uint32_t macType, const GenerationPart &row,
                        SimFw1EepromShape *shape, std::string *why)
{
    if (macType < fumo_Q38 || macType > fumo_Q39_sibling) {
        *why = "eeprom = flash is only for MAC types 15-17";
        return false;
    }
    if ((adapter.eepromWords != 0 && adapter.eepromWords != kFlashBackedWords) ||
        (adapter.eepromAddressBits != 0 && adapter.eepromAddressBits != 16) || adapter.eepromPageBytes != 0) {
        *why = "eeprom = flash has 2048 words, 16 address bits and no page size to choose";
        return false;
    }
    if (kFlashBackedWords * 2 > adapter.nvmSize) {
        *why = "its flash-backed EEPROM does not fit in the NVM image";
        return false;
    }
    shape->layout = row.layout;
    shape->params.kind = SIM_EEPROM_SPI;
    shape->params.addressBits = 16;
    shape->params.pageBytes = 32;
    shape->params.writeNanoseconds = static_cast<uint64_t>(adapter.eepromWriteMicroseconds) * 1000;
    shape->words = kFlashBackedWords;
    shape->grant = row.grant;
    shape->readEngine = row.readEngine;
    shape->writeEngine = true;
    shape->addressSizeBits = row.addressSizeBits;
    shape->flashBacked = true;
    return true;
}

// The shape the description asks for, with the reason when it cannot be.
bool ResolveShape(const SimAdapter &adapter, SimFw1EepromShape *shape, std::string *why)
{
    *shape = SimFw1EepromShape();
    const bool sized = adapter.eepromWords != 0 || adapter.eepromAddressBits != 0 || adapter.eepromPageBytes != 0 ||
                       !adapter.eepromImage.empty();
    const bool described = sized || !adapter.eepromKind.empty();
    if (adapter.family != "1g") {
        return false;
    }
    if (adapter.eepromKind == "none") {
        if (sized) {
            *why = "eeprom = none takes no size, address bits, page or image";
        }
        return false;
    }
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    const GenerationPart *row = PartOfGeneration(macType);
    if (row == nullptr) {
        if (described) {
            *why = "its generation has no serial EEPROM";
        }
        return false;
    }
    if (adapter.eepromKind == "flash") {
        return ResolveFlashBacked(adapter, macType, *row, shape, why);
    }
    SimEepromKind kind = row->defaultKind;
    if (adapter.eepromKind == "spi") {
        kind = SIM_EEPROM_SPI;
    } else if (adapter.eepromKind == "microwire") {
        kind = SIM_EEPROM_MICROWIRE;
    }
    if (kind == SIM_EEPROM_SPI &&
        (row->layout == SIM_FW1_EEPROM_LAYOUT_FIXED || row->layout == SIM_FW1_EEPROM_LAYOUT_SIZE_BIT)) {
        *why = "its generation has a Microwire EEPROM, not an SPI one";
        return false;
    }
    if (kind == SIM_EEPROM_MICROWIRE && row->layout == SIM_FW1_EEPROM_LAYOUT_EXPONENT) {
        *why = "its generation has an SPI EEPROM, not a Microwire one";
        return false;
    }
    uint32_t words = adapter.eepromWords;
    uint32_t addressBits = adapter.eepromAddressBits;
    if (kind == SIM_EEPROM_MICROWIRE) {
        if (words == 0) {
            words = addressBits == 8 ? 256 : kSmallestPart;
        }
        if (addressBits == 0) {
            addressBits = words > 64 ? 8 : 6;
        }
        if (addressBits != 6 && addressBits != 8) {
            *why = "a Microwire EEPROM has 6 or 8 address bits";
            return false;
        }
        if (adapter.eepromPageBytes != 0) {
            *why = "a Microwire EEPROM has no pages";
            return false;
        }
    } else {
        if (words == 0) {
            const uint32_t own = row->spiWords != 0 ? row->spiWords : kDefaultSpiWords;
            words = addressBits == 16 ? kWideSpiWords : addressBits == 8 ? kDefaultSpiWords : own;
        }
        if (addressBits == 0) {
            addressBits = words > 256 ? 16 : 8;
        }
        if (addressBits != 8 && addressBits != 16) {
            *why = "an SPI EEPROM has 8 or 16 address bits";
            return false;
        }
    }
    const uint32_t reach = kind == SIM_EEPROM_SPI ? (addressBits == 8 ? 256u : kLargestPart) : 1u << addressBits;
    if (!PowerOfTwo(words) || words < kSmallestPart || words > reach) {
        *why = "eeprom_words must be a power of two from 64 to " + std::to_string(reach) + " for that part";
        return false;
    }
    const uint32_t room = adapter.flashJedec != 0 || adapter.flashLegacyId != 0 ? kFlashBase : adapter.nvmSize;
    if (words * 2 > room) {
        if (!described) {
            return false; // an NVM image too small for the generation's part: the adapter carries none
        }
        *why = "its EEPROM does not fit in the first " + std::to_string(room) + " bytes of the NVM image";
        return false;
    }
    uint32_t page = adapter.eepromPageBytes;
    if (kind == SIM_EEPROM_SPI && page == 0) {
        page = addressBits == 8 ? 8 : (words >= kLargestPart ? 128 : 32);
    }
    if (kind == SIM_EEPROM_SPI && (!PowerOfTwo(page) || page > 256)) {
        *why = "eeprom_page must be a power of two up to 256 bytes";
        return false;
    }
    shape->layout = row->layout;
    shape->params.kind = kind;
    shape->params.addressBits = addressBits;
    shape->params.pageBytes = kind == SIM_EEPROM_SPI ? page : 0;
    shape->params.writeNanoseconds = static_cast<uint64_t>(adapter.eepromWriteMicroseconds) * 1000;
    shape->words = words;
    shape->grant = row->grant;
    shape->readEngine = row->readEngine;
    shape->writeEngine = macType >= fumo_Q38 && macType <= fumo_Q39_sibling;
    shape->addressSizeBits = row->addressSizeBits;
    shape->patchResponder = row->patchResponder;
    shape->errorBits = macType >= fumo_Q60 && macType <= fumo_Q74;
    return true;
}

// ---- Words of a new part -------------------------------------------------------------------
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

uint16_t HexValue(const std::string &text) { return static_cast<uint16_t>(std::stoul(text, nullptr, 16)); }

// The legacy PBA form: six hex digits, '-', '0', two hex digits.
bool LegacyPba(const std::string &pba, uint16_t *word8, uint16_t *word9)
{
    if (pba.size() != 10 || pba[6] != '-' || pba[7] != '0') {
        return false;
    }
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 9u}) {
        if (!IsHex(pba[i])) {
            return false;
        }
    }
    *word8 = HexValue(pba.substr(0, 4));
    *word9 = static_cast<uint16_t>(HexValue(pba.substr(4, 2)) << 8 | HexValue(pba.substr(8, 2)));
    return true;
}

void PutSectionMac(std::vector<uint16_t> *words, uint32_t at, const std::vector<uint8_t> &mac, uint8_t add)
{
    uint8_t bytes[6];
    for (int i = 0; i < 6; i++) {
        bytes[i] = mac[i];
    }
    bytes[5] = static_cast<uint8_t>(bytes[5] + add);
    for (uint32_t i = 0; i < 3; i++) {
        (*words)[at + i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
}

void SetSectionChecksum(std::vector<uint16_t> *words, uint32_t section)
{
    uint16_t sum = 0;
    for (uint32_t i = section; i < section + SIM_FW1_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + (*words)[i]);
    }
    (*words)[section + SIM_FW1_CHECKSUM_WORD] = static_cast<uint16_t>(0xBABA - sum);
}

std::vector<uint16_t> GeneratedWords(const SimAdapter &adapter, const SimFw1EepromShape &shape)
{
    std::vector<uint16_t> words(shape.words, 0xFFFF);
    for (uint32_t i = 0; i <= SIM_FW1_CHECKSUM_WORD; i++) {
        words[i] = 0;
    }
    const std::vector<uint8_t> mac = SimFw1MacOf(adapter);
    PutSectionMac(&words, 0, mac, 0);
    // The PCI identity the part is made for: device ID word 0x0D, vendor
    // ID word 0x0E.
    words[0x0D] = adapter.deviceId;
    words[0x0E] = adapter.vendorId;
    words[5] = adapter.eepromVersion != 0 ? static_cast<uint16_t>(adapter.eepromVersion) : kDefaultVersion;
    const std::string pba = adapter.eepromPba.empty() ? kDefaultPba : adapter.eepromPba;
    uint16_t word8 = 0, word9 = 0;
    if (pba.rfind("0x", 0) == 0) {
        // The legacy number given as such: its high half in word 8.
        const uint32_t number = static_cast<uint32_t>(std::strtoul(pba.c_str(), nullptr, 16));
        words[8] = static_cast<uint16_t>(number >> 16);
        words[9] = static_cast<uint16_t>(number);
    } else if (LegacyPba(pba, &word8, &word9)) {
        words[8] = word8;
        words[9] = word9;
    } else {
        // The string form: word 8 is 0xFAFA, word 9 points to a block whose
        // first word is its length in words (itself included), two
        // characters a word, high byte first.
        const uint32_t block = shape.words == kSmallestPart ? 0x20 : 0x60;
        const std::string &text = pba;
        const uint32_t length = 1 + static_cast<uint32_t>((text.size() + 1) / 2);
        words[8] = 0xFAFA;
        words[9] = static_cast<uint16_t>(block);
        words[block] = static_cast<uint16_t>(length);
        for (size_t i = 0; i < text.size(); i += 2) {
            const uint8_t high = static_cast<uint8_t>(text[i]);
            const uint8_t low = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
            words[block + 1 + i / 2] = static_cast<uint16_t>(high << 8 | low);
        }
    }
    // Word 0x12: the signature 01 in bits 15-14 and the part's size where
    // the generation keeps it.
    const uint32_t n = Log2(shape.words);
    uint16_t sizeWord = 0x4000;
    if (shape.params.kind == SIM_EEPROM_SPI && shape.layout == SIM_FW1_EEPROM_LAYOUT_KIND_BIT) {
        sizeWord =
            static_cast<uint16_t>(sizeWord | (n > 7 ? n - 7 : 0) << 10 | (shape.params.addressBits == 16 ? 0x200 : 0));
    } else if (shape.layout == SIM_FW1_EEPROM_LAYOUT_EXPONENT) {
        sizeWord = static_cast<uint16_t>(sizeWord | (n - 6) << 10 | 0x0011);
    }
    // The parts that can boot from a flash-backed NVM (Q38, Q39) carry all
    // of bits 14-9 in word 0x12 as their configuration signature, and the
    // Q39 also bit 7 (load the configuration from the NVM), as the image
    // write sets them.
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    if (macType >= fumo_Q38 && macType <= fumo_Q39_sibling) {
        sizeWord = static_cast<uint16_t>(sizeWord | kFlashPartSignature | (macType >= fumo_Q39 ? kLoadFromNvm : 0));
    }
    words[SIM_FW1_SIZE_WORD] = sizeWord;
    // Word 0x0A: the oldest generations (before Q36) keep the signature 01
    // in its bits 15-14 as well.
    if (SimFw1MacType(adapter.deviceId) < fumo_Q36) {
        words[kOldSignatureWord] = 0x4000;
    }
    if (shape.words > 0x43) {
        // ETrack: with 8 in its top four bits the high half is word 0x43,
        // otherwise word 0x42.
        const uint32_t etrack = adapter.eepromEtrack != 0 ? adapter.eepromEtrack : kDefaultEtrack;
        const uint16_t high = static_cast<uint16_t>(etrack >> 16);
        const uint16_t low = static_cast<uint16_t>(etrack);
        const bool highInLast = (high >> 12) == 0x8;
        words[0x42] = highInLast ? low : high;
        words[0x43] = highInLast ? high : low;
    }
    // The other ports' MAC address sections.
    for (uint32_t section : {0x80u, 0xC0u, 0x100u}) {
        if (section + SIM_FW1_CHECKSUM_WORD < shape.words) {
            for (uint32_t i = section; i <= section + SIM_FW1_CHECKSUM_WORD; i++) {
                words[i] = 0;
            }
            PutSectionMac(&words, section, mac,
                          static_cast<uint8_t>(section == 0x80   ? 1
                                               : section == 0xC0 ? 2
                                                                 : 3));
            SetSectionChecksum(&words, section);
        }
    }
    SetSectionChecksum(&words, 0);
    if (adapter.eepromChecksumBroken) {
        words[SIM_FW1_CHECKSUM_WORD] = static_cast<uint16_t>(words[SIM_FW1_CHECKSUM_WORD] + 1);
    }
    return words;
}

// ---- Device side -------------------------------------------------------------------------
uint64_t Now(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now;
}

uint16_t ReadImageWord(void *context, uint32_t address)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)SimDeviceReadNvm(static_cast<SimDevice *>(context), address * 2, bytes, 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void WriteImageWord(void *context, uint32_t address, uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    (void)SimDeviceWriteNvm(static_cast<SimDevice *>(context), address * 2, bytes, 2);
}

const SimEepromBacking kImageBacking = {ReadImageWord, WriteImageWord};
} // namespace

struct SimFw1Eeprom {
    SimDevice *device = nullptr;
    SimFw1EepromShape shape;
    SimEeprom part;
    uint32_t eecd = 0; // as software last wrote it (the bits the hardware drives are added on reads)
    uint32_t eerd = 0;
    uint32_t eewr = kEngineDone; // idle: a new word may be written
    bool present = false;        // latched when the hardware reads the part: at power-on and on a reload
    bool autoReadDone = false;
    uint64_t reloads = 0;
};

namespace {
SimEepromFault FaultOf(SimDevice *device)
{
    if (SimFwFlashPowerIsCut(device)) {
        return SIM_EEPROM_STUCK_HIGH; // without power the part's output floats high: busy for ever
    }
    const std::string value = SimFwFaultValue(device, "eeprom_silent");
    return value == "high" ? SIM_EEPROM_STUCK_HIGH : value == "low" ? SIM_EEPROM_STUCK_LOW : SIM_EEPROM_ANSWERS;
}

// What the hardware reads from the part on its own: a part that answers has
// been read; it is present when word 0x12 carries the signature 01 (and the
// description does not have it read as absent, eeprom_valid = no).
void AutoRead(SimFw1Eeprom *eeprom)
{
    eeprom->part.fault = FaultOf(eeprom->device);
    eeprom->autoReadDone = eeprom->part.fault == SIM_EEPROM_ANSWERS;
    eeprom->present = eeprom->autoReadDone && eeprom->device->adapter->eepromValid &&
                      (SimEepromWordsRead(eeprom->part.store, SIM_FW1_SIZE_WORD) & 0xC000u) == 0x4000u;
}

bool Granted(const SimFw1Eeprom &eeprom)
{
    if (!eeprom.shape.grant) {
        return true;
    }
    return (eeprom.eecd & SIM_FW1_EECD_REQ) != 0 && !SimFwFaultSet(eeprom.device, "eeprom_grant_held");
}

void DrivePins(SimFw1Eeprom *eeprom)
{
    const bool granted = Granted(*eeprom);
    const bool csBit = (eeprom->eecd & SIM_FW1_EECD_CS) != 0;
    // The SPI part's select is active low, the Microwire part's active high.
    const bool select = granted && (eeprom->shape.params.kind == SIM_EEPROM_SPI ? !csBit : csBit);
    const bool clock = granted && (eeprom->eecd & SIM_FW1_EECD_SK) != 0;
    const bool dataIn = granted && (eeprom->eecd & SIM_FW1_EECD_DI) != 0;
    eeprom->part.fault = FaultOf(eeprom->device);
    (void)SimEepromStep(&eeprom->part, select, clock, dataIn, Now());
}

uint32_t ReadEecd(const SimFw1Eeprom &eeprom)
{
    const SimFw1EepromShape &shape = eeprom.shape;
    const bool spi = shape.params.kind == SIM_EEPROM_SPI;
    const bool wide = shape.params.addressBits == 16;
    uint32_t value = eeprom.eecd & ~(SIM_FW1_EECD_DO | SIM_FW1_EECD_PRESENT);
    if (SimEepromDataOut(eeprom.part, Now())) {
        value |= SIM_FW1_EECD_DO;
    }
    if (shape.grant) {
        value &= ~SIM_FW1_EECD_GNT;
        value |= Granted(eeprom) ? SIM_FW1_EECD_GNT : 0;
    }
    value |= eeprom.present ? SIM_FW1_EECD_PRESENT : 0;
    if (shape.errorBits) {
        value &= ~SIM_FW1_EECD_ERRORS; // the model's bit-banging never fails; the clear bit reads 0
    }
    switch (shape.layout) {
    case SIM_FW1_EEPROM_LAYOUT_SIZE_BIT:
        value &= ~SIM_FW1_EECD_AUTO_RD;
        value |= shape.params.addressBits == 8 ? SIM_FW1_EECD_AUTO_RD : 0;
        break;
    case SIM_FW1_EEPROM_LAYOUT_KIND_BIT:
        value &= ~(SIM_FW1_EECD_AUTO_RD | SIM_FW1_EECD_SPI | SIM_FW1_EECD_ADDRESS_WIDTH);
        value |= eeprom.autoReadDone ? SIM_FW1_EECD_AUTO_RD : 0;
        value |= spi ? SIM_FW1_EECD_SPI : 0;
        value |= (spi ? wide : shape.params.addressBits == 8) ? SIM_FW1_EECD_ADDRESS_WIDTH : 0;
        break;
    case SIM_FW1_EEPROM_LAYOUT_EXPONENT:
        value &= ~(SIM_FW1_EECD_AUTO_RD | SIM_FW1_EECD_ADDRESS_WIDTH | SIM_FW1_EECD_SIZE_MASK);
        value |= eeprom.autoReadDone ? SIM_FW1_EECD_AUTO_RD : 0;
        value |= wide ? SIM_FW1_EECD_ADDRESS_WIDTH : 0;
        value |= (Log2(shape.words) - 6) << SIM_FW1_EECD_SIZE_SHIFT;
        break;
    default:
        break;
    }
    return value;
}

// The firmware's word-0x12 patch: asked for by the software bit of SWSM and
// the host interface command, it runs the code the pointer word names, which
// copies word 0x3F into word 0x12, and drops the request. Under the
// eeprom_patch_stuck switch it keeps its patch semaphore for ever instead.
void RunPatch(SimFw1Eeprom *eeprom)
{
    SimDevice *device = eeprom->device;
    const uint32_t swsm = SimDeviceStoredRegister(device, SIM_FW1_SWSM);
    if ((swsm & SIM_FW1_SWSM_PATCH) == 0) {
        return;
    }
    if (SimFwFaultSet(device, "eeprom_patch_stuck")) {
        (void)SimDeviceStoreRegister(device, SIM_FW1_FWSM,
                                     SimDeviceStoredRegister(device, SIM_FW1_FWSM) | SIM_FW1_FWSM_PATCH);
        return;
    }
    SimEepromWords &store = eeprom->part.store;
    if (eeprom->part.fault == SIM_EEPROM_ANSWERS &&
        SimEepromWordsRead(store, SIM_FW1_PATCH_POINTER_WORD) == SIM_FW1_PATCH_AREA &&
        SimEepromWordsRead(store, SIM_FW1_PATCH_AREA) != 0xFFFF) {
        SimEepromWordsWrite(&store, SIM_FW1_SIZE_WORD, SimEepromWordsRead(store, SIM_FW1_CHECKSUM_WORD));
    }
    (void)SimDeviceStoreRegister(device, SIM_FW1_SWSM, swsm & ~SIM_FW1_SWSM_PATCH);
}

using EngineOp = uint32_t (*)(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command);

// A command written to the part's read or write engine register, when the part has that engine:
// the part answers as its faults have it, and the register keeps the engine's answer.
bool EngineCommand(SimFw1Eeprom *eeprom, bool present, EngineOp op, uint32_t command, uint32_t *reg)
{
    if (!present) {
        return false;
    }
    eeprom->part.fault = FaultOf(eeprom->device);
    *reg = op(&eeprom->part, kWordEngine, command);
    return true;
}
} // namespace

bool SimFw1EepromShapeOf(const SimAdapter &adapter, SimFw1EepromShape *shape)
{
    std::string why;
    return ResolveShape(adapter, shape, &why);
}

std::vector<uint8_t> SimFw1MacOf(const SimAdapter &adapter)
{
    if (adapter.function < adapter.macAddresses.size()) {
        return adapter.macAddresses[adapter.function];
    }
    if (!adapter.macAddresses.empty()) {
        return adapter.macAddresses[0];
    }
    return {0x00, 0x1B, 0x21, adapter.bus, adapter.device, static_cast<uint8_t>(adapter.function << 4)};
}

std::string SimFw1EepromCheck(const SimAdapter &adapter)
{
    if (SimFw1HasShadowRam(SimFw1MacType(adapter.deviceId)) || !adapter.flashPresent.empty() ||
        adapter.flashAccessDisabled) {
        return SimFw1ShadowCheck(adapter);
    }
    SimFw1EepromShape shape;
    std::string why;
    if (!ResolveShape(adapter, &shape, &why) && !why.empty()) {
        return why;
    }
    if (!adapter.eepromImage.empty() && shape.words == 0) {
        return "eeprom_image needs an EEPROM";
    }
    if (adapter.eepromVersion > 0xFFFF) {
        return "eeprom_version is one word";
    }
    return std::string();
}

bool SimFw1EepromBuildWords(const SimAdapter &adapter, const std::string &hostDirectory, std::vector<uint16_t> *words,
                            std::string *error)
{
    SimFw1EepromShape shape;
    if (!SimFw1EepromShapeOf(adapter, &shape) && !SimFw1ShadowShapeOf(adapter, &shape) &&
        !SimFw1LomFlashShapeOf(adapter, &shape)) {
        words->clear();
        return true;
    }
    if (adapter.eepromImage.empty()) {
        *words = GeneratedWords(adapter, shape);
        SimFw1LomFlashSignWords(adapter, words);
        return true;
    }
    const std::string path = hostDirectory + "/" + adapter.eepromImage;
    std::string bytes;
    if (!SimReadFile(path, &bytes)) {
        *error = "adapter " + adapter.name + ": cannot read its eeprom_image " + path;
        return false;
    }
    if (bytes.size() % 2 != 0 || bytes.size() > shape.words * 2u) {
        *error = "adapter " + adapter.name + ": its eeprom_image " + path + " is not a whole number of words up to " +
                 std::to_string(shape.words);
        return false;
    }
    words->assign(shape.words, 0xFFFF);
    for (size_t i = 0; i < bytes.size() / 2; i++) {
        (*words)[i] =
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return true;
}

SimFw1Eeprom *SimFw1EepromCreate(SimDevice *device)
{
    SimFw1EepromShape shape;
    if (device == nullptr || device->adapter == nullptr || !SimFw1EepromShapeOf(*device->adapter, &shape)) {
        return nullptr;
    }
    auto *eeprom = new SimFw1Eeprom();
    eeprom->device = device;
    eeprom->shape = shape;
    if (!SimEepromInitBacked(&eeprom->part, shape.params, shape.words, &kImageBacking, device)) {
        delete eeprom;
        return nullptr;
    }
    if (SimDeviceHasStoredRegister(device, SIM_FW1_EECD)) {
        eeprom->eecd = SimDeviceStoredRegister(device, SIM_FW1_EECD);
    } else {
        // Power-on: the part deselected, the address width reported where
        // the generation reports it.
        eeprom->eecd = shape.params.kind == SIM_EEPROM_SPI ? SIM_FW1_EECD_CS : 0;
        if (shape.addressSizeBits) {
            eeprom->eecd |= shape.params.addressBits == 16 ? SIM_FW1_EECD_ADDR_16 : SIM_FW1_EECD_ADDR_8;
        }
        if (shape.flashBacked) {
            eeprom->eecd |= SIM_FW1_EECD_ADDR_16 | SIM_FW1_EECD_ADDR_8;
        }
    }
    eeprom->part.pageGate = SimFwFlashPageGate;
    eeprom->part.pageGateContext = device;
    AutoRead(eeprom);
    DrivePins(eeprom);
    return eeprom;
}

void SimFw1EepromRelease(SimFw1Eeprom *eeprom) { delete eeprom; }

bool SimFw1EepromRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Eeprom *eeprom = fw->eeprom;
    if (eeprom == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_EECD) {
        *value = ReadEecd(*eeprom);
        return true;
    }
    if (offset == SIM_FW1_EERD && eeprom->shape.readEngine) {
        *value = eeprom->eerd;
        return true;
    }
    if (offset == SIM_FW1_EEWR && eeprom->shape.writeEngine) {
        *value = eeprom->eewr;
        return true;
    }
    return false;
}

bool SimFw1EepromWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Eeprom *eeprom = fw->eeprom;
    if (eeprom == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_EECD:
        eeprom->eecd = value;
        DrivePins(eeprom);
        return true;
    case SIM_FW1_EERD:
        return EngineCommand(eeprom, eeprom->shape.readEngine, SimEepromEngineRead, value, &eeprom->eerd);
    case SIM_FW1_EEWR:
        return EngineCommand(eeprom, eeprom->shape.writeEngine, SimEepromEngineWrite, value, &eeprom->eewr);
    case SIM_FW1_CTRL_EXT:
        if ((value & SIM_FW1_CTRL_EXT_NVM_RELOAD) == 0) {
            return false;
        }
        // The reload bit clears itself once the hardware has read the part again.
        eeprom->reloads++;
        AutoRead(eeprom);
        return SimDeviceStoreRegister(eeprom->device, offset, value & ~SIM_FW1_CTRL_EXT_NVM_RELOAD);
    case SIM_FW1_HICR:
        if (eeprom->shape.patchResponder && (value & SIM_FW1_HICR_PATCH) == SIM_FW1_HICR_PATCH) {
            eeprom->part.fault = FaultOf(eeprom->device);
            RunPatch(eeprom);
        }
        return false; // the register itself keeps the value
    default:
        return false;
    }
}

SimEeprom *SimFw1EepromPart(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr && fw->eeprom != nullptr ? &fw->eeprom->part : nullptr;
}

uint64_t SimFw1EepromReloads(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr && fw->eeprom != nullptr ? fw->eeprom->reloads : 0;
}

SimEeprom *SimFw1EepromPartOf(SimFw1Eeprom *eeprom) { return eeprom != nullptr ? &eeprom->part : nullptr; }

bool SimFw1EepromFlashBacked(const SimFw1Eeprom *eeprom) { return eeprom != nullptr && eeprom->shape.flashBacked; }
