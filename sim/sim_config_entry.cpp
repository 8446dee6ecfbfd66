// The configuration file entries of simulated adapters.
#include "sim_config_entry.h"

#include <cstdio>

// Builds configuration text in two steps: SimConfigEntry formats one device block, and
// SimConfigFile joins finished blocks under the version line.
std::string SimConfigEntry(const SimAdapter &adapter, const std::string &deviceName, const std::string &image,
                           uint32_t etrack, const std::string &sections)
{
    char text[1024];
    // The sections text goes in as it stands, so unless empty it must end with its own newline to
    // keep END DEVICE on a separate line.
    std::snprintf(text, sizeof text,
                  "BEGIN DEVICE\n"
                  "DEVICENAME: %s (%04X)\n"
                  "VENDOR: %04X\n"
                  "DEVICE: %04X\n"
                  "SUBVENDOR: %04X\n"
                  "SUBDEVICE: %04X\n"
                  "NVM IMAGE: %s\n"
                  "EEPID: %08X\n"
                  "%s"
                  "END DEVICE\n",
                  deviceName.c_str(), adapter.deviceId, adapter.vendorId, adapter.deviceId,
                  adapter.subsystemVendorId, adapter.subsystemId, image.c_str(), etrack, sections.c_str());
    return text;
}

std::string SimConfigFile(const std::vector<std::string> &entries)
{
    std::string text = "CONFIG VERSION: 1.26.0\n";
    for (const std::string &entry : entries) {
        // Entries end in a newline, so this one leaves a blank line between blocks.
        text += "\n" + entry;
    }
    return text;
}
