// Newer update packages of a simulated J63 adapter, built by the emulator's
// own flash builder with the image's facts, and their configuration entry.
#include "sim_fw10_j63_update_image.h"

#include <cstdio>

#include "sim_config_entry.h"
#include "sim_fw10.h"
#include "sim_fw_common.h"
#include "sim_pldm_package.h"
#include "tesk_mac_type.h"

namespace {

// The CSS header's LAD module ID (byte 60): a damaged header names a signer
// the device does not have.
constexpr uint32_t kCssLadIdAt = 60;
constexpr uint32_t kDamagedLadId = 0x3C3C3C3Cu;
// The component identifiers the update library reads.
const uint16_t kComponentOrom = 5;
const uint16_t kComponentNvm = 6;
const uint16_t kComponentNetlist = 8;
const uint16_t kComponentClassification = 0x000A;


uint16_t DeviceIdOf(const SimAdapter &adapter, const SimFw10J63ImageSpec &spec)
{
    return spec.deviceId != 0 ? spec.deviceId : adapter.deviceId;
}


} // namespace

SimFw10J63Facts SimFw10J63ImageFacts(const SimFw10J63ImageSpec &spec)
{
    SimFw10J63Facts facts = kSimFw10J63Factory;
    facts.nvmVersion = spec.nvmVersion;
    facts.eTrack = spec.etrack;
    facts.nvmSrev = spec.securityRevision;
    facts.netlistMinor = spec.netlistMinor;
    return facts;
}

std::string SimFw10J63NvmVersionText(uint16_t version)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X.%02X", version >> 12, version & 0xFFu);
    return text;
}

bool SimFw10J63BuildUpdatePackage(const SimAdapter &adapter, const SimFw10J63ImageSpec &spec,
                                  std::vector<uint8_t> *bytes, std::string *error)
{
    if (SimFw10MacType(adapter.deviceId) != tesk_mac_J63) {
        *error = "adapter " + adapter.name + " is not a J63";
        return false;
    }
    const SimFw10J63Facts facts = SimFw10J63ImageFacts(spec);
    std::string flash = SimFw10J63BuildFlashOf(adapter, facts, spec.orom, DeviceIdOf(adapter, spec));
    // Like a maker's image, it names its board in the image identifier: the
    // device ID and the maker's words, in both Shadow RAM copies.
    for (const uint32_t copy : {0u, SIM_FW10_J63_NVM_BANK + SIM_FW10_J63_NVM_SR_COPY}) {
        auto *bytes = reinterpret_cast<uint8_t *>(flash.data()) + copy;
        const uint16_t board[] = {DeviceIdOf(adapter, spec), 0x5349, 0x4D31, 0x0100};
        for (uint32_t i = 0; i < sizeof board / sizeof board[0]; i++) {
            SimFwPut16(bytes, 2 * (SIM_FW10_J63_GFID_AREA + 1 + i), board[i]);
        }
        std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS);
        for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; i++) {
            words[i] = SimFwGet16(bytes, 2 * i);
        }
        SimFwPut16(bytes, 2 * SIM_FW10_J63_SR_CHECKSUM, SimFw10J63Checksum(words.data(), SIM_FW10_J63_SR_WORDS));
    }
    if (spec.damagedCss) {
        SimFwPut32(reinterpret_cast<uint8_t *>(flash.data()), SIM_FW10_J63_NVM_BANK + kCssLadIdAt, kDamagedLadId);
    }
    const std::string nvmVersion = SimFw10J63NvmVersionText(spec.nvmVersion);
    char etrack[16];
    std::snprintf(etrack, sizeof etrack, "0x%08X", spec.etrack);

    SimPldmPackage package;
    package.version = "Simulated J63 NVM " + nvmVersion + " " + etrack;
    package.records = {SimPldmAdapterRecord(adapter.vendorId, DeviceIdOf(adapter, spec), adapter.subsystemVendorId,
                                            adapter.subsystemId, nvmVersion + " " + etrack)};
    // The components in flash order: together they are the whole flash.
    package.components = {
        {kComponentClassification, kComponentNvm, spec.etrack, 0, 0, nvmVersion,
         SimPldmFlashSlice(flash, 0, SIM_FW10_J63_OROM_BANK)},
        {kComponentClassification, kComponentOrom, spec.orom.civd, 0, 0, SimPldmCivdText(spec.orom.civd),
         SimPldmFlashSlice(flash, SIM_FW10_J63_OROM_BANK, SIM_FW10_J63_NETLIST_BANK)},
        {kComponentClassification, kComponentNetlist, spec.netlistMinor, 0, 0, SimFw10J63NetlistVersionText(facts),
         SimPldmFlashSlice(flash, SIM_FW10_J63_NETLIST_BANK, static_cast<uint32_t>(flash.size()))},
    };
    return SimBuildPldmPackage(package, bytes, error);
}

std::string SimFw10J63ConfigEntry(const SimAdapter &adapter, const SimFw10J63ImageSpec &spec,
                                  const std::string &image)
{
    return SimConfigFile({SimConfigEntry(adapter, "10 Gigabit Ethernet Controller", image, spec.etrack)});
}
