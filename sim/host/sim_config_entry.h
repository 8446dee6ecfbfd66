// The update tool's configuration file for simulated adapters: the
// "CONFIG VERSION" line and one "BEGIN DEVICE" ... "END DEVICE" entry per
// adapter, matching it by its PCI IDs and naming its image by file name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_host.h"

// One device entry: DeviceName is the family's controller name (the entry
// adds the adapter's device ID to it), Image the image file beside the
// configuration file, ETrack the ETrack ID the image carries, Sections
// further sections of the entry (PHY, ID EEPROM) or keyword lines, each
// ending with its line. An empty Image leaves out "NVM IMAGE" and "EEPID"
// (an entry that names other images only).
std::string SimConfigEntry(const SimAdapter &adapter, const std::string &deviceName, const std::string &image,
                           uint32_t etrack, const std::string &sections = "");

// The netlist keywords of an entry naming a netlist image file: NETLIST
// IMAGE, NETLIST TYPE and, when Version is not empty, NETLIST VERSION; the
// values are written as given.
std::string SimConfigNetlistLines(const std::string &image, const std::string &type, const std::string &version);

// The whole file: the version line, then the entries one after another.
std::string SimConfigFile(const std::vector<std::string> &entries);
