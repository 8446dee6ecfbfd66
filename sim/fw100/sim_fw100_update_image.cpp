// Synthetic update images of a simulated 100-gigabit adapter: the factory
// flash of sim_fw100_image.cpp with the versions of its active banks
// rewritten (the shadow RAM copy at the start of the flash and the one inside
// the NVM bank, the option ROM's CIVD record, the netlist's identity block),
// the security headers' device ID and revision set, and the whole flash
// wrapped in a firmware update package.
#include "sim_fw100_update_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim_config_entry.h"
#include "sim_fw100.h"
#include "sim_fw100_i.h"
#include "sim_fw100_layout.h"
#include "sim_fw_common.h"
#include "sim_pldm_package.h"

namespace {

const uint32_t kSector = 0x1000;
const uint32_t kGfidPointerWord = 0x03;
const uint32_t kGfidWords = 18; // the current GFID alone
const uint32_t kCivdRecordSize = 74;
const uint32_t kCivdVersion = 5;
const uint32_t kNetlistNodeCountOffset = 6;
const uint32_t kNetlistIdentity = 12;    // bytes before the node table
const uint32_t kNetlistMinorWord = 4;    // of the identity block
// Component identifiers the update library reads from a package.
const uint16_t kComponentOrom = 5;
const uint16_t kComponentNvm = 6;
const uint16_t kComponentNetlist = 8;

// Little-endian fields of the flash held in a string.
uint16_t Word(const std::string &flash, uint32_t offset)
{
    return SimFwGet16(reinterpret_cast<const uint8_t *>(flash.data()), offset);
}

void PutWord(std::string *flash, uint32_t offset, uint16_t value)
{
    SimFwPut16(reinterpret_cast<uint8_t *>(flash->data()), offset, value);
}

void PutDword(std::string *flash, uint32_t offset, uint32_t value)
{
    SimFwPut32(reinterpret_cast<uint8_t *>(flash->data()), offset, value);
}

// The VPD TLV of the PFA in a shadow RAM copy, rewritten for the image's
// NVM version (its family version field names the version the image holds).
// A TLV of another length is left as it is.
void SetVpd(std::vector<uint16_t> *sr, const SimAdapter &adapter, uint16_t nvmVersion)
{
    const uint32_t pfa = (*sr)[SIM_FW100_SR_PFA_POINTER];
    if (pfa == 0 || pfa >= sr->size()) {
        return;
    }
    const uint32_t end = std::min<uint32_t>(pfa + (*sr)[pfa], static_cast<uint32_t>(sr->size()));
    const std::vector<uint16_t> vpd = SimFw100BuildVpd(adapter, nvmVersion);
    for (uint32_t tlv = pfa + 1; tlv + 2 <= end; tlv += 2u + (*sr)[tlv + 1]) {
        if ((*sr)[tlv] == SIM_FW100_TLV_VPD && (*sr)[tlv + 1] == vpd.size() && tlv + 2 + vpd.size() <= end) {
            std::copy(vpd.begin(), vpd.end(), sr->begin() + tlv + 2);
            return;
        }
    }
}

// The versions, the PHY module and the GFID section of a shadow RAM copy at offset, with
// its checksum made right. The GFID names the board (the adapter's device ID), so
// that the update tool finds an image of the same board.
void SetShadowRam(std::string *flash, uint32_t offset, const SimAdapter &adapter, const SimFw100ImageSpec &spec)
{
    const uint16_t board = adapter.deviceId;
    std::vector<uint16_t> sr(SIM_FW100_SR_WORDS);
    for (uint32_t word = 0; word < SIM_FW100_SR_WORDS; word++) {
        sr[word] = Word(*flash, offset + 2 * word);
    }
    sr[SIM_FW100_SR_NVM_VERSION] = spec.nvmVersion;
    sr[SIM_FW100_SR_ETRACK_LOW] = static_cast<uint16_t>(spec.etrack);
    sr[SIM_FW100_SR_ETRACK_HIGH] = static_cast<uint16_t>(spec.etrack >> 16);
    const uint32_t gfid = sr[kGfidPointerWord];
    if (gfid != 0 && gfid + 1 + kGfidWords <= SIM_FW100_SR_WORDS) {
        const uint16_t words[kGfidWords] = {board, 0x5349, 0x4D31, 0x0100};
        sr[gfid] = kGfidWords;
        std::copy(words, words + kGfidWords, sr.begin() + gfid + 1);
    }
    SetVpd(&sr, adapter, spec.nvmVersion);
    SimFw100PutPhyModule(&sr, adapter, spec.phyVersion);
    sr[SIM_FW100_SR_CHECKSUM] = SimFw100ShadowRamChecksum(sr);
    for (uint32_t word = 0; word < SIM_FW100_SR_WORDS; word++) {
        PutWord(flash, offset + 2 * word, sr[word]);
    }
}

// The security header of a module bank, in the layout of the flash it was
// built in: device ID, revision, and for a damaged header a signing key the
// device does not know.
void SetSecurityHeader(std::string *flash, uint32_t header, const SimFw100CssLayout &css, uint16_t deviceId,
                       const SimFw100ImageSpec &spec, bool damaged)
{
    PutWord(flash, header + css.deviceId, deviceId);
    PutDword(flash, header + SIM_FW100_CSS_SREV, spec.securityRevision);
    if (damaged) {
        std::memset(flash->data() + header + css.key, 0x3C, css.keyLength < 16 ? css.keyLength : 16);
    }
}

// The option ROM's CIVD record (found by its signature) with the version
// and its checksum byte.
void SetCivd(std::string *flash, uint32_t bank, uint32_t size, uint32_t civd)
{
    size_t at = flash->find("$CIV", bank);
    if (at == std::string::npos || at + kCivdRecordSize > bank + size) {
        return;
    }
    const uint32_t record = static_cast<uint32_t>(at);
    PutDword(flash, record + kCivdVersion, civd);
    uint8_t sum = 0;
    for (uint32_t i = 0; i + 1 < kCivdRecordSize; i++) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>((*flash)[record + i]));
    }
    (*flash)[record + kCivdRecordSize - 1] = static_cast<char>(static_cast<uint8_t>(0x100 - sum));
}

struct Bank {
    uint32_t pointer = 0; // first bank
    uint32_t active = 0;
    uint32_t size = 0;
};

Bank ActiveBank(const std::string &flash, uint32_t srWord, uint16_t bankBit)
{
    Bank bank;
    bank.pointer = SimFw100PointerBytes(Word(flash, 2 * srWord));
    bank.size = Word(flash, 2 * (srWord + 1)) * kSector;
    bank.active = bank.pointer + ((Word(flash, 2 * SIM_FW100_SR_CONTROL) & bankBit) != 0 ? bank.size : 0);
    return bank;
}



uint16_t DeviceIdOf(const SimAdapter &adapter, const SimFw100ImageSpec &spec)
{
    return spec.deviceId != 0 ? spec.deviceId : adapter.deviceId;
}

} // namespace

std::string SimFw100NvmVersionText(uint16_t version)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x.%02u", version >> 12, version & 0xFF);
    return text;
}

std::string SimFw100BuildVersionedFlash(const SimAdapter &adapter, const SimFw100ImageSpec &spec)
{
    std::string flash = SimFw100BuildFlash(adapter);
    const uint16_t deviceId = DeviceIdOf(adapter, spec);
    const SimFw100CssLayout css = SimFw100CssLayoutOf(adapter.deviceId);
    SetShadowRam(&flash, 0, adapter, spec);
    const Bank nvm = ActiveBank(flash, SIM_FW100_SR_NVM_MODULE, SIM_FW100_BANK_NVM);
    SetShadowRam(&flash, nvm.active + css.shadowRamCopy, adapter, spec);
    SetSecurityHeader(&flash, nvm.active, css, deviceId, spec, spec.damagedCss);
    const Bank orom = ActiveBank(flash, SIM_FW100_SR_OROM_MODULE, SIM_FW100_BANK_OROM);
    SetCivd(&flash, orom.active, orom.size, spec.oromCivd);
    SetSecurityHeader(&flash, orom.active + orom.size - css.size, css, deviceId, spec, false);
    const Bank netlist = ActiveBank(flash, SIM_FW100_SR_NETLIST_MODULE, SIM_FW100_BANK_NETLIST);
    const uint32_t identity = netlist.active + kNetlistIdentity + 4u * Word(flash, netlist.active + kNetlistNodeCountOffset);
    PutWord(&flash, identity + 2 * kNetlistMinorWord, spec.netlistMinor);
    SetSecurityHeader(&flash, netlist.active + netlist.size - css.size, css, deviceId, spec, false);
    return flash;
}

std::string SimFw100BuildNetlistImage(const SimAdapter &adapter, const SimFw100ImageSpec &spec)
{
    const std::string flash = SimFw100BuildVersionedFlash(adapter, spec);
    const Bank netlist = ActiveBank(flash, SIM_FW100_SR_NETLIST_MODULE, SIM_FW100_BANK_NETLIST);
    return flash.substr(netlist.active, netlist.size);
}

bool SimFw100BuildUpdatePackage(const SimAdapter &adapter, const SimFw100ImageSpec &spec,
                                std::vector<uint8_t> *bytes, std::string *error)
{
    const std::string flash = SimFw100BuildVersionedFlash(adapter, spec);
    const Bank orom = ActiveBank(flash, SIM_FW100_SR_OROM_MODULE, SIM_FW100_BANK_OROM);
    const Bank netlist = ActiveBank(flash, SIM_FW100_SR_NETLIST_MODULE, SIM_FW100_BANK_NETLIST);
    if (orom.pointer == 0 || netlist.pointer <= orom.pointer || netlist.pointer >= flash.size()) {
        *error = "the flash has no option-ROM and netlist modules in order";
        return false;
    }
    const std::string nvmVersion = SimFw100NvmVersionText(spec.nvmVersion);
    char etrack[16];
    std::snprintf(etrack, sizeof etrack, "0x%08X", spec.etrack);

    SimPldmPackage package;
    package.version = "Simulated 100G NVM " + nvmVersion + " " + etrack;
    package.records = {SimPldmAdapterRecord(adapter.vendorId, DeviceIdOf(adapter, spec), adapter.subsystemVendorId,
                                            adapter.subsystemId, nvmVersion + " " + etrack)};
    // The components in flash order: together they are the whole flash body.
    const uint32_t netlistVersion = static_cast<uint32_t>(spec.netlistMinor);
    package.components = {
        {0x000A, kComponentNvm, spec.etrack, 0, 0, nvmVersion, SimPldmFlashSlice(flash, 0, orom.pointer)},
        {0x000A, kComponentOrom, spec.oromCivd, 0, 0, SimPldmCivdText(spec.oromCivd),
         SimPldmFlashSlice(flash, orom.pointer, netlist.pointer)},
        {0x000A, kComponentNetlist, netlistVersion, 0, 0, "4." + std::to_string(spec.netlistMinor) + ".7",
         SimPldmFlashSlice(flash, netlist.pointer, static_cast<uint32_t>(flash.size()))},
    };
    return SimBuildPldmPackage(package, bytes, error);
}

std::string SimFw100IdEepromSection(const std::string &image)
{
    return "BEGIN IDEEPROM\nIMAGE: " + image + "\nEND IDEEPROM\n";
}

std::string SimFw100PhySection(const std::string &image, const std::string &helper)
{
    // The synthetic NVM leaves its PHY family word 0.
    return "BEGIN PHY: ID=FFFFFFFF, FAMILY=0\nIMAGE: " + image + "\nUTILITY IMAGE: " + helper + "\nEND PHY\n";
}

std::string SimFw100ConfigEntry(const SimAdapter &adapter, const SimFw100ImageSpec &spec, const std::string &image,
                                const std::string &sections)
{
    return SimConfigFile({SimConfigEntry(adapter, "100 Gigabit Ethernet Controller", image, spec.etrack, sections)});
}
