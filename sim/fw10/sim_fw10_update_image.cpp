// Newer NVM images of a simulated J46 or J47-family adapter, built by the
// emulator's own flash generator from the adapter's factory flash spec.
#include "sim_fw10_update_image.h"

#include <cstdio>

#include "sim_config_entry.h"
#include "sim_fw10.h"
#include "sim_fw10_nvm_layout.h"
#include "tesk_mac_type.h"

namespace {

// What makes an image newer than the factory NVM of the same device: one
// more minor version (J46 keeps it in bits 11-4 of the version word, with
// the patch level below it; the J47 family in bits 7-0).
constexpr uint16_t kNewerMinorJ46 = 0x10;
constexpr uint16_t kNewerMinor = 1;
constexpr uint32_t kNewerEtrackStep = 0x15; // 0x80001A2B -> 0x80001A40

// The factory flash of the device the options name, with the adapter's flash
// size and the placeholder identity of a maker's image: the MAC addresses
// of location 0000:00:00.0 and the default PBA, in the same formats and
// sizes as a device's, so that an update keeps the device's own.
SimFw10FlashImageSpec FactorySpec(const SimAdapter &adapter, const SimFw10ImageSpec &spec)
{
    SimFw10FlashImageSpec flash = SimFw10FactoryFlashSpec(adapter);
    if (spec.deviceId != 0) {
        flash.deviceId = spec.deviceId;
    }
    flash.fillIdentity = true;
    flash.bus = 0;
    flash.device = 0;
    flash.macAddresses.clear();
    flash.pba.clear();
    flash.checksumBroken = false;
    return flash;
}

bool IsJ46(uint16_t deviceId) { return SimFw10MacType(deviceId) == tesk_mac_J46; }

uint16_t FactoryWord(const SimFw10FlashImageSpec &flash, uint32_t index)
{
    const std::vector<uint16_t> words = SimFw10FlashShadowRamWords(flash);
    return index < words.size() ? words[index] : 0;
}

} // namespace

uint16_t SimFw10ImageNvmVersion(const SimAdapter &adapter, const SimFw10ImageSpec &spec)
{
    if (spec.nvmVersion != 0) {
        return spec.nvmVersion;
    }
    const SimFw10FlashImageSpec flash = FactorySpec(adapter, spec);
    const uint16_t step = IsJ46(flash.deviceId) ? kNewerMinorJ46 : kNewerMinor;
    return static_cast<uint16_t>(FactoryWord(flash, SIM_FW10_NVM_VERSION_WORD) + step);
}

uint32_t SimFw10ImageEtrack(const SimAdapter &adapter, const SimFw10ImageSpec &spec)
{
    if (spec.etrack != 0) {
        return spec.etrack;
    }
    const SimFw10FlashImageSpec flash = FactorySpec(adapter, spec);
    const uint32_t factory = static_cast<uint32_t>(FactoryWord(flash, SIM_FW10_NVM_ETRACK_HIGH_WORD)) << 16 |
                             FactoryWord(flash, SIM_FW10_NVM_ETRACK_LOW_WORD);
    return factory + kNewerEtrackStep;
}

bool SimFw10BuildUpdateImage(const SimAdapter &adapter, const SimFw10ImageSpec &spec, std::vector<uint8_t> *bytes,
                             std::string *error)
{
    SimFw10FlashImageSpec flash = FactorySpec(adapter, spec);
    if (flash.flashBytes == 0) {
        *error = "adapter " + adapter.name + " has no flash behind its Shadow RAM (nvm_size)";
        return false;
    }
    flash.nvmVersion = SimFw10ImageNvmVersion(adapter, spec);
    flash.etrack = SimFw10ImageEtrack(adapter, spec);
    if (spec.securityRevisionGiven) {
        flash.securityRevision = spec.securityRevision;
    }
    flash.keptWordsSeed = spec.keptWordsSeed;
    std::string image;
    if (!SimFw10BuildFlashImage(flash, &image, error)) {
        return false;
    }
    bytes->assign(image.begin(), image.end());
    return true;
}

std::string SimFw10ConfigEntry(const SimAdapter &adapter, const SimFw10ImageSpec &spec, const std::string &image)
{
    return SimConfigFile(
        {SimConfigEntry(adapter, "10 Gigabit Ethernet Controller", image, SimFw10ImageEtrack(adapter, spec))});
}

std::string SimFw10NvmVersionText(uint16_t deviceId, uint16_t version)
{
    const uint32_t minor = IsJ46(deviceId) ? (version >> 4) & 0xFFu : version & 0xFFu;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(version >> 12), static_cast<unsigned>(minor));
    return text;
}
