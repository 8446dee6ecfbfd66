// The configuration file entries of simulated adapters.
#include "sim_config_entry.h"

#include <cstdio>

std::string SimConfigEntry(const SimAdapter &adapter, const std::string &deviceName, const std::string &image,
                           uint32_t etrack, const std::string &sections)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "BEGIN DEVICE\n"
                  "DEVICENAME: %s (%04X)\n"
                  "VENDOR: %04X\n"
                  "DEVICE: %04X\n"
                  "SUBVENDOR: %04X\n"
                  "SUBDEVICE: %04X\n",
                  deviceName.c_str(), adapter.deviceId, adapter.vendorId, adapter.deviceId,
                  adapter.subsystemVendorId, adapter.subsystemId);
    // Copies the text out, because the image lines below reuse the buffer.
    std::string entry = text;
    if (!image.empty()) {
        std::snprintf(text, sizeof text, "NVM IMAGE: %s\nEEPID: %08X\n", image.c_str(), etrack);
        entry += text;
    }
    // The sections go in unchanged, so they must end with a newline or END DEVICE would run on
    // from their last line.
    return entry + sections + "END DEVICE\n";
}

// Each line ends with a newline, so the result can be passed to SimConfigEntry as its sections.
std::string SimConfigNetlistLines(const std::string &image, const std::string &type, const std::string &version)
{
    std::string lines = "NETLIST IMAGE: " + image + "\nNETLIST TYPE: " + type + "\n";
    if (!version.empty()) {
        lines += "NETLIST VERSION: " + version + "\n";
    }
    return lines;
}

std::string SimConfigFile(const std::vector<std::string> &entries)
{
    std::string text = "CONFIG VERSION: 1.26.0\n";
    for (const std::string &entry : entries) {
        // The newline in front puts a blank line before each entry, given that entries end with
        // their own; with no entries the file is the version line alone.
        text += "\n" + entry;
    }
    return text;
}
