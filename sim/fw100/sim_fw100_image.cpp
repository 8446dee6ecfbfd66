// The synthetic valid flash a new 100g adapter starts with: the two shadow
// RAM copies (the first valid), the PFA with the PBA, the VPD, the minimum
// security revisions and the LAN MAC table, and the NVM, option-ROM and netlist
// modules in both banks, each with its security header.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim_fw100_board.h"
#include "sim_fw100_i.h"
#include "sim_fw100_layout.h"
#include "sim_fw100_topology.h"
#include "sim_host.h"
#include "sim_orom_image.h"

namespace {
using Words = std::vector<uint16_t>;

const uint16_t kModuleNvm = 14;
const uint16_t kModuleOrom = 7;
const uint16_t kModuleNetlist = 8;
const uint16_t kNetlistId = 0x011B;
const uint32_t kCivdSize = 74;
const uint32_t kCivdOffset = 0x400;
const uint16_t kUndiOffset = 0x40;
// The header bytes before those its length word counts.
const uint32_t kCssFixedBytes = 16;

// The security header layouts by device ID range, first ID, last ID.
struct CssLayoutRow {
    uint16_t first, last;
    SimFw100CssLayout layout;
};
constexpr uint16_t kW27First = 0x12D0;
constexpr uint16_t kW27Last = 0x12DE;
const CssLayoutRow kCssLayouts[] = {
    {kW27First, kW27Last, {1684, 0, 0, 0, 0, 1668, 0}},
    {0x579B, 0x579F, {916, SIM_FW100_CSS_KEY, 388, 516, 384, 900, 0}},
};
const SimFw100CssLayout kDefaultCssLayout = {SIM_FW100_CSS_SIZE, SIM_FW100_CSS_KEY, 260, SIM_FW100_CSS_SIGNATURE,
                                             256, SIM_FW100_CSS_DEVICE_ID, 0};
// The shadow RAM copy of an NVM bank begins at the first multiple of 64
// bytes past the header but two words.
const uint32_t kBankCopyAlignment = 64;
const uint32_t kBankCopySlack = 62;

void PutWord(std::string *flash, uint32_t offset, uint16_t value)
{
    (*flash)[offset] = static_cast<char>(value & 0xFF);
    (*flash)[offset + 1] = static_cast<char>(value >> 8);
}

void PutDword(std::string *flash, uint32_t offset, uint32_t value)
{
    PutWord(flash, offset, static_cast<uint16_t>(value));
    PutWord(flash, offset + 2, static_cast<uint16_t>(value >> 16));
}

void PutWords(std::string *flash, uint32_t offset, const Words &words)
{
    for (size_t i = 0; i < words.size(); i++) {
        PutWord(flash, offset + 2 * static_cast<uint32_t>(i), words[i]);
    }
}

// The board's part number: the adapter's own (eeprom_pba) or the factory's.
std::string BoardPba(const SimAdapter &adapter)
{
    return adapter.eepromPba.empty() ? std::string(SIM_FW100_PBA) : adapter.eepromPba;
}

// A layout with the place of the NVM bank's shadow RAM copy behind it.
SimFw100CssLayout WithShadowRamCopy(SimFw100CssLayout layout)
{
    layout.shadowRamCopy = (layout.size + kBankCopySlack) / kBankCopyAlignment * kBankCopyAlignment;
    return layout;
}

} // namespace

SimFw100CssLayout SimFw100DefaultCssLayout(void) { return WithShadowRamCopy(kDefaultCssLayout); }

SimFw100CssLayout SimFw100CssLayoutOf(uint16_t deviceId)
{
    for (const CssLayoutRow &row : kCssLayouts) {
        if (deviceId >= row.first && deviceId <= row.last) {
            return WithShadowRamCopy(row.layout);
        }
    }
    return SimFw100DefaultCssLayout();
}

void SimFw100PutSecurityHeader(uint8_t *Header, const SimFw100CssLayout &css, uint32_t moduleBytes, uint32_t srev,
                               uint16_t moduleId, uint16_t deviceId)
{
    std::memset(Header, 0, css.size);
    SimFwPut32(Header, SIM_FW100_CSS_LENGTH, (css.size - kCssFixedBytes) / 4u);
    SimFwPut32(Header, SIM_FW100_CSS_MODULE_SIZE, moduleBytes);
    SimFwPut32(Header, SIM_FW100_CSS_SREV, srev);
    SimFwPut32(Header, SIM_FW100_CSS_MODULE_ID, moduleId);
    std::memset(Header + css.key, 0x5A, css.keyLength);
    std::memset(Header + css.signature, 0xA5, css.signatureLength);
    SimFwPut16(Header, css.deviceId, deviceId);
}

bool SimFw100AuthenticatesNetlist(uint16_t deviceId) { return deviceId >= kW27First && deviceId <= kW27Last; }

// The VPD in the PCI VPD format: the name string, a read-only section with
// the part number, engineering change level, serial number, family version
// (the NVM version as the inventory shows it) and the checksum that makes
// the bytes up to it sum to 0, and the end tag; as words, low byte first.
std::vector<uint16_t> SimFw100BuildVpd(const SimAdapter &adapter, uint16_t nvmVersion)
{
    std::string bytes;
    auto resource = [&bytes](uint8_t tag, const std::string &data) {
        bytes.push_back(static_cast<char>(tag));
        bytes.push_back(static_cast<char>(data.size() & 0xFF));
        bytes.push_back(static_cast<char>(data.size() >> 8));
        bytes += data;
    };
    auto field = [](const char *keyword, const std::string &value) {
        return std::string(keyword, 2) + static_cast<char>(value.size()) + value;
    };
    char serial[17];
    std::snprintf(serial, sizeof serial, "%016llX", static_cast<unsigned long long>(adapter.serialNumber));
    char family[24];
    std::snprintf(family, sizeof family, "FFV%u.%02u.0", static_cast<unsigned>(nvmVersion >> 12),
                  static_cast<unsigned>(nvmVersion & 0xFFu));
    resource(0x82, SIM_FW100_VPD_NAME);
    std::string readOnly = field("PN", BoardPba(adapter)) + field("EC", SIM_FW100_VPD_EC) + field("SN", serial) +
                           field("V0", family) + field("RV", std::string(1, '\0'));
    resource(0x90, readOnly);
    uint8_t sum = 0;
    for (char c : bytes) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    }
    bytes.back() = static_cast<char>(static_cast<uint8_t>(0x100 - sum));
    bytes.push_back(0x78);
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
    Words words;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return words;
}

namespace {

// The PFA: its length word, then TLVs {type, length in words, value}.
void BuildPfa(Words *sr, const SimAdapter &adapter, uint16_t nvmVersion)
{
    Words pfa = {0};
    auto add = [&pfa](uint16_t type, const Words &value) {
        pfa.push_back(type);
        pfa.push_back(static_cast<uint16_t>(value.size()));
        pfa.insert(pfa.end(), value.begin(), value.end());
    };
    std::string pba = BoardPba(adapter);
    pba.resize((pba.size() + 1) / 2 * 2, '\0');
    Words pbaBlock = {static_cast<uint16_t>(1 + pba.size() / 2)};
    for (size_t i = 0; i < pba.size(); i += 2) {
        pbaBlock.push_back(static_cast<uint16_t>(static_cast<uint8_t>(pba[i]) << 8 | static_cast<uint8_t>(pba[i + 1])));
    }
    add(SIM_FW100_TLV_PBA, pbaBlock);
    const uint32_t minSrev = adapter.minSrev;
    const uint16_t minLow = static_cast<uint16_t>(minSrev), minHigh = static_cast<uint16_t>(minSrev >> 16);
    add(SIM_FW100_TLV_MIN_SREV, {0x3, minLow, minHigh, minLow, minHigh});
    add(SIM_FW100_TLV_MIN_SREV_FACTORY, {0, 0, 0});
    if (adapter.rotRevocation) {
        Words revocation(SIM_FW100_ROT_REVOCATION_WORDS);
        for (size_t i = 0; i < revocation.size(); i++) {
            revocation[i] = static_cast<uint16_t>(0x5200 + i);
        }
        add(SIM_FW100_TLV_ROT_REVOCATION, revocation);
    }
    uint64_t serial = adapter.serialNumber;
    add(SIM_FW100_TLV_SERIAL, {static_cast<uint16_t>(serial), static_cast<uint16_t>(serial >> 16),
                               static_cast<uint16_t>(serial >> 32), static_cast<uint16_t>(serial >> 48)});
    Words lanMacs;
    for (uint32_t pf = 0; pf < SIM_FW100_LAN_MAC_ENTRIES; pf++) {
        uint8_t address[6];
        SimFw100LanMacAddress(adapter, pf, address);
        for (uint32_t i = 0; i < 6; i += 2) {
            lanMacs.push_back(static_cast<uint16_t>(address[i] | address[i + 1] << 8));
        }
        lanMacs.push_back(0);
    }
    add(SIM_FW100_TLV_LAN_MAC, lanMacs);
    add(SIM_FW100_TLV_VPD, SimFw100BuildVpd(adapter, nvmVersion));
    for (const auto &[type, value] : SimFw100BoardTlvs(adapter)) {
        add(type, value);
    }
    if (adapter.oromCombo) {
        for (const auto &[type, value] : SimOromPfaTlvs(kSimOromFactory)) {
            add(type, value);
        }
    }
    pfa[0] = static_cast<uint16_t>(pfa.size());
    std::copy(pfa.begin(), pfa.end(), sr->begin() + SIM_FW100_PFA_AREA);
}

Words BuildShadowRam(const SimAdapter &adapter, uint16_t nvmVersion, uint32_t etrack)
{
    Words sr(SIM_FW100_SR_WORDS, 0);
    sr[SIM_FW100_SR_CONTROL] = SIM_FW100_SR_VALID;
    sr[SIM_FW100_SR_BOARD_DATA] = SimFw100BoardDataPointer();
    sr[0x03] = SIM_FW100_GFID_AREA;
    sr[SIM_FW100_GFID_AREA] = 18;
    sr[SIM_FW100_SR_NVM_VERSION] = nvmVersion;
    sr[SIM_FW100_SR_MAP_VERSION] = 0x0001;
    sr[SIM_FW100_SR_ETRACK_LOW] = static_cast<uint16_t>(etrack);
    sr[SIM_FW100_SR_ETRACK_HIGH] = static_cast<uint16_t>(etrack >> 16);
    sr[SIM_FW100_SR_VPD_POINTER] = SIM_FW100_VPD_AREA;
    sr[SIM_FW100_SR_ALT_POINTER] = SIM_FW100_ALT_AREA;
    sr[SIM_FW100_SR_PFA_POINTER] = SIM_FW100_PFA_AREA;
    sr[SIM_FW100_SR_NVM_MODULE] = SIM_FW100_NVM_POINTER;
    sr[SIM_FW100_SR_NVM_MODULE + 1] = SIM_FW100_NVM_SIZE;
    sr[SIM_FW100_SR_OROM_MODULE] = SIM_FW100_OROM_POINTER;
    sr[SIM_FW100_SR_OROM_MODULE + 1] = SIM_FW100_OROM_SIZE;
    sr[SIM_FW100_SR_NETLIST_MODULE] = SIM_FW100_NETLIST_POINTER;
    sr[SIM_FW100_SR_NETLIST_MODULE + 1] = SIM_FW100_NETLIST_SIZE;
    BuildPfa(&sr, adapter, nvmVersion);
    if (adapter.keptWordsSeed != 0) {
        SimFwPutKeptTlvs(&sr, SIM_FW100_SR_PFA_POINTER, SimFw100KeptTlvs(), adapter.keptWordsSeed);
    }
    SimFw100PutPhyModule(&sr, adapter, kSimFw100FactoryPhyVersion);
    sr[SIM_FW100_SR_CHECKSUM] = SimFw100ShadowRamChecksum(sr);
    return sr;
}

// The security header of a module at offset, in the device's layout.
void PutSecurityHeader(std::string *flash, uint32_t offset, uint32_t moduleBytes, uint16_t moduleId,
                       uint16_t deviceId)
{
    SimFw100PutSecurityHeader(reinterpret_cast<uint8_t *>(flash->data()) + offset, SimFw100CssLayoutOf(deviceId),
                              moduleBytes, 1, moduleId, deviceId);
}

void PutNvmBank(std::string *flash, uint32_t base, const Words &sr, uint16_t deviceId)
{
    const uint32_t size = SIM_FW100_NVM_SIZE * 0x1000u;
    std::memset(flash->data() + base, 0, size);
    PutSecurityHeader(flash, base, size, kModuleNvm, deviceId);
    PutWords(flash, base + SimFw100CssLayoutOf(deviceId).shadowRamCopy, sr);
}

// An option ROM (a PXE image): an expansion-ROM header with its PCIR record
// and UNDI structure, a CIVD record on a 512-byte boundary, and the security
// header at the module end; or the combo chain of an adapter that carries one.
void PutOromBank(std::string *flash, uint32_t base, uint32_t civd, const SimAdapter &adapter)
{
    const uint16_t vendorId = adapter.vendorId, deviceId = adapter.deviceId;
    const uint32_t size = SIM_FW100_OROM_SIZE * 0x1000u;
    std::memset(flash->data() + base, 0, size);
    if (adapter.oromCombo) {
        SimOromSpec spec = kSimOromFactory;
        spec.civd = civd;
        const std::string chain = SimBuildOromChain(spec, vendorId, deviceId);
        flash->replace(base, chain.size(), chain);
        PutSecurityHeader(flash, base + size - SimFw100CssLayoutOf(deviceId).size, size, kModuleOrom, deviceId);
        return;
    }
    PutWord(flash, base, 0xAA55);
    PutWord(flash, base + 0x18, 0x1C);
    std::memcpy(flash->data() + base + 0x1C, "PCIR", 4);
    PutWord(flash, base + 0x1C + 4, vendorId);
    PutWord(flash, base + 0x1C + 6, deviceId);
    PutWord(flash, base + 0x1C + 0x10, 2); // two 512-byte units
    (*flash)[base + 0x1C + 0x15] = static_cast<char>(0x80); // last image
    // A PXE image: the header names its UNDI structure.
    PutWord(flash, base + 0x16, kUndiOffset);
    std::memcpy(flash->data() + base + kUndiOffset, "UNDI", 4);
    uint32_t record = base + kCivdOffset;
    std::memcpy(flash->data() + record, "$CIV", 4);
    PutDword(flash, record + 5, civd);
    (*flash)[record + 9] = 4;
    std::memcpy(flash->data() + record + 10, "SIM1", 4);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < kCivdSize - 1; i++) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>((*flash)[record + i]));
    }
    (*flash)[record + kCivdSize - 1] = static_cast<char>(static_cast<uint8_t>(0x100 - sum));
    PutSecurityHeader(flash, base + size - SimFw100CssLayoutOf(deviceId).size, size, kModuleOrom, deviceId);
}

// A netlist: module ID, length, node count, the 48-word identity block.
void PutNetlistBank(std::string *flash, uint32_t base, uint16_t minor, uint16_t deviceId)
{
    const uint32_t size = SIM_FW100_NETLIST_SIZE * 0x1000u;
    const uint16_t nodes = 2;
    std::memset(flash->data() + base, 0, size);
    PutWord(flash, base, kNetlistId);
    PutWord(flash, base + 4, 0x100);
    PutWord(flash, base + 6, nodes);
    PutWord(flash, base + 8, 0x0200); // map version 2
    uint32_t id = base + 12 + 4 * nodes;
    const Words identity = {0, 0, 4, 0, minor, 0, SIM_FW100_NETLIST_TYPE_WORD, 0, 7, 0};
    PutWords(flash, id, identity);
    PutDword(flash, id + 48, 0x12345678); // hash, words 24/25
    PutWord(flash, id + 94, 2);          // customization version, word 47
    PutSecurityHeader(flash, base + size - SimFw100CssLayoutOf(deviceId).size, size, kModuleNetlist, deviceId);
}
} // namespace

void SimFw100LanMacAddress(const SimAdapter &adapter, uint32_t pf, uint8_t address[6])
{
    const uint8_t prefix[3] = {0x00, 0xA0, 0xC9};
    std::memcpy(address, prefix, sizeof prefix);
    address[3] = adapter.bus;
    address[4] = adapter.device;
    address[5] = static_cast<uint8_t>(adapter.function + pf);
}

uint16_t SimFw100ShadowRamChecksum(const std::vector<uint16_t> &sr)
{
    uint16_t vpd = sr[SIM_FW100_SR_VPD_POINTER];
    uint16_t alt = sr[SIM_FW100_SR_ALT_POINTER];
    uint16_t sum = 0;
    for (uint32_t word = 0; word < sr.size(); word++) {
        bool skipped = word == SIM_FW100_SR_CHECKSUM || (word >= vpd && word < vpd + SIM_FW100_SKIPPED_WORDS) ||
                       (word >= alt && word < alt + SIM_FW100_SKIPPED_WORDS);
        if (!skipped) {
            sum = static_cast<uint16_t>(sum + sr[word]);
        }
    }
    return static_cast<uint16_t>(SIM_FW100_CHECKSUM_TARGET - sum);
}

std::string SimFw100BuildFlash(const SimAdapter &adapter)
{
    std::string flash(adapter.nvmSize, '\xFF');
    Words sr = BuildShadowRam(adapter, SIM_FW100_NVM_VERSION, SIM_FW100_ETRACK);
    Words old = BuildShadowRam(adapter, SIM_FW100_OLD_NVM_VERSION, SIM_FW100_OLD_ETRACK);
    PutWords(&flash, 0, sr);
    const uint32_t nvm = SimFw100PointerBytes(SIM_FW100_NVM_POINTER);
    const uint32_t orom = SimFw100PointerBytes(SIM_FW100_OROM_POINTER);
    const uint32_t netlist = SimFw100PointerBytes(SIM_FW100_NETLIST_POINTER);
    PutNvmBank(&flash, nvm, sr, adapter.deviceId);
    PutNvmBank(&flash, nvm + SIM_FW100_NVM_SIZE * 0x1000u, old, adapter.deviceId);
    PutOromBank(&flash, orom, SIM_FW100_OROM_CIVD, adapter);
    PutOromBank(&flash, orom + SIM_FW100_OROM_SIZE * 0x1000u, SIM_FW100_OROM_CIVD - 1, adapter);
    PutNetlistBank(&flash, netlist, 1, adapter.deviceId);
    PutNetlistBank(&flash, netlist + SIM_FW100_NETLIST_SIZE * 0x1000u, 0, adapter.deviceId);
    SimFw100PutBoardData(&flash, adapter);
    return flash;
}
