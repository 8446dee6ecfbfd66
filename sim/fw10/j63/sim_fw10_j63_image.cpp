// The default NVM of a simulated J63 adapter: the Shadow RAM words (control
// word, versions, ETrack, module pointers and sizes, the Preserved Field
// Array with its TLVs, the checksum) in the first Shadow RAM bank and in the
// Shadow RAM copy of the first NVM bank behind its CSS header, an option
// ROM chain with its CSS header at the end of the first option-ROM bank, and
// a netlist with its identification block and CSS header in the first
// netlist bank. The second bank of every module is erased.
#include <cstdio>
#include <vector>

#include "kepbytes.h"
#include "kepvendorid.h"
#include "sim_fw10_j63.h"
#include "sim_orom_image.h"
#include "tesk_devids.h"

namespace {
constexpr uint16_t kErasedWord = 0xFFFFu;
constexpr uint32_t kPfaWord = 0x0200u;      // where the PFA starts in the Shadow RAM
constexpr uint32_t kPointerInUnits = 0x8000u; // a pointer word counting 4 KiB units
constexpr uint32_t kUnit = 4096u;
constexpr uint32_t kAreaWords = 512u; // the VPD and alternate auto-load areas the checksum skips
const char kDefaultPba[] = "K47190-001";
// CSS header fields.
constexpr uint32_t kCssHeaderDwordsAt = 4;  // the header's length in dwords (low word at 4, high at 6)
constexpr uint32_t kCssSizeAt = 24;         // the module's size in dwords
constexpr uint32_t kCssSrevAt = 40;
constexpr uint32_t kCssLadIdAt = 60;
constexpr uint32_t kCssDeviceIdAt = 1668;
constexpr uint32_t kCssNetlistLadId = 8; // a signed netlist
// Netlist module words: the ID word, the link-topology length (word 2) and
// n in word 3, which places the identification block at byte 4n + 12.
constexpr uint16_t kNetlistTopologyWords = 64;
constexpr uint16_t kNetlistBlockN = 4;

void PutWord(std::string *flash, uint32_t byte, uint16_t value)
{
    KepPutLe16(reinterpret_cast<uint8_t *>(&(*flash)[byte]), value);
}

void Put32(std::string *flash, uint32_t byte, uint32_t value)
{
    KepPutLe32(reinterpret_cast<uint8_t *>(&(*flash)[byte]), value);
}

uint16_t Pointer(uint32_t byte) { return static_cast<uint16_t>(kPointerInUnits | (byte / kUnit)); }

void PutMacWords(std::vector<uint16_t> *words, uint32_t at, const uint8_t mac[6])
{
    for (uint32_t i = 0; i < 3; i++) {
        (*words)[at + i] = static_cast<uint16_t>(mac[2 * i] | (mac[2 * i + 1] << 8));
    }
    (*words)[at + 3] = 0;
}

// The PFA: its length word, then the TLVs; the checksum TLV's word makes
// the PFA's words sum to 0xBABA.
std::vector<uint16_t> BuildPfa(const SimAdapter &adapter, const SimOromSpec &orom)
{
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> tlvs;
    tlvs.push_back({SIM_FW10_J63_TLV_CHECKSUM, {0}});
    const std::string pba = adapter.eepromPba.empty() ? kDefaultPba : adapter.eepromPba;
    std::vector<uint16_t> pbaWords(1 + (pba.size() + 1) / 2, 0);
    pbaWords[0] = static_cast<uint16_t>(pbaWords.size());
    for (size_t i = 0; i < pba.size(); i++) {
        const uint16_t character = static_cast<uint8_t>(pba[i]);
        pbaWords[1 + i / 2] |= static_cast<uint16_t>(i % 2 == 0 ? character << 8 : character);
    }
    tlvs.push_back({SIM_FW10_J63_TLV_PBA, pbaWords});
    std::vector<uint16_t> lan(4 * SIM_FW10_J63_LAN_MAC_ENTRIES, 0);
    for (uint32_t index = 0; index < SIM_FW10_J63_LAN_MAC_ENTRIES; index++) {
        uint8_t mac[6];
        SimFw10J63LanMac(adapter, index, mac);
        PutMacWords(&lan, 4 * index, mac);
    }
    tlvs.push_back({SIM_FW10_J63_TLV_LAN_MAC, lan});
    // The serial address is kept in reverse: word 0 holds its last two bytes.
    std::vector<uint16_t> serial(4, 0);
    uint8_t mac[6];
    SimFw10J63SerialMac(adapter, mac);
    for (uint32_t i = 0; i < 3; i++) {
        serial[i] = static_cast<uint16_t>(mac[5 - 2 * i] | (mac[4 - 2 * i] << 8));
    }
    tlvs.push_back({SIM_FW10_J63_TLV_SERIAL_MAC, serial});
    // Minimum security revisions: both values valid, at 0.
    tlvs.push_back({SIM_FW10_J63_TLV_MIN_SREV, {0x3, 0, 0, 0, 0}});
    tlvs.push_back({SIM_FW10_J63_TLV_NETLIST_MIN_SREV, {0x1, 0, 0}});
    // Room for the version string of the package an update came from.
    tlvs.push_back({SIM_FW10_J63_TLV_PACKAGE_VERSION, std::vector<uint16_t>(SIM_FW10_J63_PACKAGE_VERSION_WORDS, 0)});
    for (const auto &tlv : SimOromPfaTlvs(orom)) {
        tlvs.push_back(tlv);
    }
    std::vector<uint16_t> pfa(1, 0);
    uint32_t checksumWord = 0;
    for (const auto &[type, data] : tlvs) {
        pfa.push_back(type);
        pfa.push_back(static_cast<uint16_t>(data.size()));
        if (type == SIM_FW10_J63_TLV_CHECKSUM) {
            checksumWord = static_cast<uint32_t>(pfa.size());
        }
        pfa.insert(pfa.end(), data.begin(), data.end());
    }
    pfa[0] = static_cast<uint16_t>(pfa.size());
    uint16_t sum = 0;
    for (uint16_t word : pfa) {
        sum = static_cast<uint16_t>(sum + word);
    }
    pfa[checksumWord] = static_cast<uint16_t>(SIM_FW10_J63_CHECKSUM_GOOD - sum);
    return pfa;
}

std::vector<uint16_t> BuildShadowRam(const SimAdapter &adapter, const SimFw10J63Facts &facts,
                                     const SimOromSpec &orom)
{
    std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS, kErasedWord);
    words[SIM_FW10_J63_SR_CONTROL] = SIM_FW10_J63_CONTROL_VALID;
    // The image identifier section: its size word, then a GFID of zeros
    // (no board named), which an update image's identifier matches.
    words[SIM_FW10_J63_SR_GFID_POINTER] = SIM_FW10_J63_GFID_AREA;
    words[SIM_FW10_J63_GFID_AREA] = SIM_FW10_J63_GFID_WORDS;
    for (uint32_t i = 1; i <= SIM_FW10_J63_GFID_WORDS; i++) {
        words[SIM_FW10_J63_GFID_AREA + i] = 0;
    }
    // A NIC, not a LAN on motherboard: its flash carries an option ROM.
    words[SIM_FW10_J63_SR_LOM_WORD] = 0;
    words[SIM_FW10_J63_SR_NVM_VERSION] = facts.nvmVersion;
    words[SIM_FW10_J63_SR_MAP_VERSION] = facts.mapVersion;
    words[SIM_FW10_J63_SR_ETRACK_LOW] = static_cast<uint16_t>(facts.eTrack);
    words[SIM_FW10_J63_SR_ETRACK_HIGH] = static_cast<uint16_t>(facts.eTrack >> 16);
    words[SIM_FW10_J63_SR_PFA_POINTER] = kPfaWord;
    words[SIM_FW10_J63_SR_NVM_POINTER] = Pointer(SIM_FW10_J63_NVM_BANK);
    words[SIM_FW10_J63_SR_NVM_POINTER + 1] = SIM_FW10_J63_NVM_BANK_BYTES / kUnit;
    words[SIM_FW10_J63_SR_NVM_POINTER + 2] = Pointer(SIM_FW10_J63_OROM_BANK);
    words[SIM_FW10_J63_SR_NVM_POINTER + 3] = SIM_FW10_J63_OROM_BANK_BYTES / kUnit;
    words[SIM_FW10_J63_SR_NVM_POINTER + 4] = Pointer(SIM_FW10_J63_NETLIST_BANK);
    words[SIM_FW10_J63_SR_NVM_POINTER + 5] = SIM_FW10_J63_NETLIST_BANK_BYTES / kUnit;
    const std::vector<uint16_t> pfa = BuildPfa(adapter, orom);
    for (size_t i = 0; i < pfa.size(); i++) {
        words[kPfaWord + i] = pfa[i];
    }
    if (adapter.keptWordsSeed != 0) {
        SimFwPutKeptTlvs(&words, SIM_FW10_J63_SR_PFA_POINTER, SimFw10J63KeptTlvs(), adapter.keptWordsSeed);
        SimFw10J63FixPfaChecksum(&words);
    }
    SimFw10J63FactorySettingsWords(adapter, words.data());
    words[SIM_FW10_J63_SR_CHECKSUM] = SimFw10J63Checksum(words.data(), SIM_FW10_J63_SR_WORDS);
    return words;
}

void PutCssHeader(std::string *flash, uint32_t at, uint32_t moduleBytes, uint32_t srev, uint32_t ladId,
                  uint16_t deviceId)
{
    flash->replace(at, SIM_FW10_J63_CSS_HEADER_BYTES, SIM_FW10_J63_CSS_HEADER_BYTES, '\0');
    Put32(flash, at + kCssHeaderDwordsAt, SIM_FW10_J63_CSS_HEADER_BYTES / 4);
    Put32(flash, at + kCssSizeAt, moduleBytes / 4);
    Put32(flash, at + kCssSrevAt, srev);
    Put32(flash, at + kCssLadIdAt, ladId);
    PutWord(flash, at + kCssDeviceIdAt, deviceId);
}

void PutNetlist(std::string *flash, const SimFw10J63Facts &facts, uint16_t deviceId)
{
    const uint32_t at = SIM_FW10_J63_NETLIST_BANK;
    PutWord(flash, at, SIM_FW10_J63_NETLIST_ID);
    PutWord(flash, at + 2, 0);
    PutWord(flash, at + 4, kNetlistTopologyWords);
    PutWord(flash, at + 6, kNetlistBlockN);
    const uint32_t block = at + 4u * kNetlistBlockN + 12u;
    flash->replace(block, SIM_FW10_J63_NETLIST_BLOCK_BYTES, SIM_FW10_J63_NETLIST_BLOCK_BYTES, '\0');
    Put32(flash, block + 4, facts.netlistMajor);
    Put32(flash, block + 8, facts.netlistMinor);
    PutWord(flash, block + 12, facts.netlistRevision);
    PutWord(flash, block + 14, facts.netlistType);
    Put32(flash, block + 16, facts.netlistCustomerVersion);
    Put32(flash, block + 48, facts.netlistHash);
    PutWord(flash, block + 94, facts.netlistHash16);
    PutCssHeader(flash, at + SIM_FW10_J63_NETLIST_BANK_BYTES - SIM_FW10_J63_CSS_HEADER_BYTES,
                 SIM_FW10_J63_NETLIST_BANK_BYTES, 0, kCssNetlistLadId, deviceId);
}
} // namespace

const SimFw10J63Facts kSimFw10J63Factory = {
    0x1030,     // NVM 1.30
    0x1010,     // map 1.10
    0x80004C1Du, // ETrack
    2,          // NVM security revision
    kDefaultPba,
    1, 2, 0x0B, 0x1C, 0x00010005u, 0x3E5A, 0x5D3E17A2u,
};

std::string SimFw10J63NetlistVersionText(const SimFw10J63Facts &facts)
{
    char text[96];
    std::snprintf(text, sizeof text, "%X.%X.%X-%X.%X.%X.%X", facts.netlistMajor, facts.netlistMinor,
                  facts.netlistType, facts.netlistRevision, facts.netlistCustomerVersion, facts.netlistHash16,
                  facts.netlistHash);
    return text;
}

void SimFw10J63LanMac(const SimAdapter &adapter, uint32_t index, uint8_t mac[6])
{
    // The description's first address (or 00:AA:<bus>:00:00:<device>), plus the index.
    const uint8_t fallback[6] = {0x00, 0xAA, adapter.bus, 0x00, 0x00, adapter.device};
    const uint8_t *base = adapter.macAddresses.empty() ? fallback : adapter.macAddresses[0].data();
    for (uint32_t i = 0; i < 6; i++) {
        mac[i] = base[i];
    }
    if (index < adapter.macAddresses.size()) {
        for (uint32_t i = 0; i < 6; i++) {
            mac[i] = adapter.macAddresses[index][i];
        }
        return;
    }
    mac[4] = static_cast<uint8_t>(mac[4] + index);
}

void SimFw10J63SerialMac(const SimAdapter &adapter, uint8_t mac[6])
{
    const uint8_t serial[6] = {0x00, 0xAA, adapter.bus, 0x05, 0x00, adapter.device};
    for (uint32_t i = 0; i < 6; i++) {
        mac[i] = serial[i];
    }
}

uint16_t SimFw10J63Checksum(const uint16_t *words, uint32_t count)
{
    const uint32_t vpd = count > SIM_FW10_J63_SR_VPD_POINTER ? words[SIM_FW10_J63_SR_VPD_POINTER] : kErasedWord;
    const uint32_t alternate =
        count > SIM_FW10_J63_SR_ALT_AUTOLOAD ? words[SIM_FW10_J63_SR_ALT_AUTOLOAD] : kErasedWord;
    uint16_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (i == SIM_FW10_J63_SR_CHECKSUM || (i >= vpd && i < vpd + kAreaWords) ||
            (i >= alternate && i < alternate + kAreaWords)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    return static_cast<uint16_t>(SIM_FW10_J63_CHECKSUM_GOOD - sum);
}

std::string SimFw10J63BuildFlash(const SimAdapter &adapter)
{
    std::string flash = SimFw10J63BuildFlashOf(adapter, kSimFw10J63Factory, kSimOromFactory, adapter.deviceId);
    if (adapter.eepromChecksumBroken) {
        // The adapter's own Shadow RAM (both copies) with its checksum word
        // one off; images built for it keep theirs right.
        for (const uint32_t copy : {0u, SIM_FW10_J63_NVM_BANK + SIM_FW10_J63_NVM_SR_COPY}) {
            const uint32_t at = copy + 2 * SIM_FW10_J63_SR_CHECKSUM;
            const uint16_t word = KepGetLe16(reinterpret_cast<const uint8_t *>(&flash[at]));
            PutWord(&flash, at, static_cast<uint16_t>(word + 1));
        }
    }
    return flash;
}

std::string SimFw10J63BuildFlashOf(const SimAdapter &adapter, const SimFw10J63Facts &facts, const SimOromSpec &orom,
                                   uint16_t deviceId)
{
    const uint32_t bytes = adapter.nvmSize > SIM_FW10_J63_FLASH_BYTES ? adapter.nvmSize : SIM_FW10_J63_FLASH_BYTES;
    std::string flash(bytes, '\xFF');
    const std::vector<uint16_t> words = BuildShadowRam(adapter, facts, orom);
    // The NVM bank: its CSS header, then the Shadow RAM copy.
    PutCssHeader(&flash, SIM_FW10_J63_NVM_BANK, SIM_FW10_J63_NVM_BANK_BYTES, facts.nvmSrev, 0, deviceId);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; i++) {
        PutWord(&flash, 2 * i, words[i]);
        PutWord(&flash, SIM_FW10_J63_NVM_BANK + SIM_FW10_J63_NVM_SR_COPY + 2 * i, words[i]);
    }
    // The option ROM chain, and its CSS header at the end of the bank.
    const std::string chain = SimBuildOromChain(orom, KEP_VENDOR_ID, deviceId);
    if (chain.size() + SIM_FW10_J63_CSS_HEADER_BYTES <= SIM_FW10_J63_OROM_BANK_BYTES) {
        flash.replace(SIM_FW10_J63_OROM_BANK, chain.size(), chain);
    }
    PutCssHeader(&flash, SIM_FW10_J63_OROM_BANK + SIM_FW10_J63_OROM_BANK_BYTES - SIM_FW10_J63_CSS_HEADER_BYTES,
                 SIM_FW10_J63_OROM_BANK_BYTES, 0, 0, deviceId);
    PutNetlist(&flash, facts, deviceId);
    SimFw10J63PutFactorySettings(adapter, &flash);
    return flash;
}
